#pragma once
// Records (types with Fields) from XML text: elements named by the field
// names, nested records as nested elements, lists as repeated elements.
//
//   <Settings xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
//     <name>Bird</name><count>3</count><tags>a</tags><tags>b</tags>
//   </Settings>
#include <string_view>

#include "engine/data/field_visitor.h"

namespace engine::xml {

// Unknown elements are ignored, missing ones keep their defaults, text of
// the wrong kind keeps the default. Malformed text, a missing root element
// or a DOCTYPE (the text may come from the network) throws ArgumentException.
void FromXml(std::string_view text, const FieldRef& record);
template <FieldRecord R>
void FromXml(std::string_view text, R& record) {
    FromXml(text, MakeFieldRef(record));
}

}  // namespace engine::xml
