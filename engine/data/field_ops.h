#pragma once
// Field operations the object model needs from the data layer.
namespace engine {
class Component;
namespace data {

// Unsets every Ref field the component declares in Fields (breaks cycles at destruction).
void ClearReferenceFields(Component& component);

}  // namespace data
}  // namespace engine
