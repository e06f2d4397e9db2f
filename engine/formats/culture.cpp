/*
 * Keeps a fixed table of four constant cultures and an atomic pointer to the one in force. Lookups
 * by name or locale walk the table and hand out references into it, so callers own nothing. The
 * pointer starts at the invariant culture, and the reset hook stores that culture again.
 */
#include "engine/formats/culture.h"

#include <atomic>

#include "engine/base/exceptions.h"
#include "engine/base/static_reset.h"
#include "engine/formats/text.h"

namespace engine {
namespace {

constexpr const char* kNoBreakSpace = "\u00A0";

}  // namespace

// The statics are built on the first call, so the table is ready even for a caller that runs
// during static initialisation. Entry 0 has to stay the invariant culture, as Invariant() and
// Find() index it directly.
const Culture* const* Culture::Table(int& count) {
    static const Culture invariant("", ".", ",", " ", "MM/dd/yyyy", "HH:mm:ss", "HH:mm", "AM", "PM");
    static const Culture enUS("en-US", ".", ",", "", "M/d/yyyy", "h:mm:ss tt", "h:mm tt", "AM", "PM");
    static const Culture ruRU("ru-RU", ",", kNoBreakSpace, kNoBreakSpace, "dd.MM.yyyy", "H:mm:ss", "H:mm", "",
                              "");
    static const Culture deDE("de-DE", ",", ".", kNoBreakSpace, "dd.MM.yyyy", "HH:mm:ss", "HH:mm", "", "");
    static const Culture* const all[] = {&invariant, &enUS, &ruRU, &deDE};
    // Has to match the length of `all`, because Find() loops up to it.
    count = 4;
    return all;
}

namespace {

std::atomic<const Culture*>& CurrentSlot() {
    static std::atomic<const Culture*> current{&Culture::Invariant()};
    return current;
}

ENGINE_STATIC_RESET([] { Culture::SetCurrent(Culture::Invariant()); });

}  // namespace

Culture::Culture(std::string name, std::string decimal, std::string group, std::string percentSpacing,
                 std::string shortDate, std::string longTime, std::string shortTime, std::string am,
                 std::string pm)
    : m_Name(std::move(name)),
      m_Decimal(std::move(decimal)),
      m_Group(std::move(group)),
      m_PercentSpacing(std::move(percentSpacing)),
      m_ShortDate(std::move(shortDate)),
      m_LongTime(std::move(longTime)),
      m_ShortTime(std::move(shortTime)),
      m_AM(std::move(am)),
      m_PM(std::move(pm)) {}

const Culture& Culture::Invariant() {
    int count = 0;
    return *Table(count)[0];
}

const Culture& Culture::Current() {
    return *CurrentSlot().load();
}

// Stores the address, not a copy, so a local copy of a culture must not be passed here.
void Culture::SetCurrent(const Culture& culture) {
    CurrentSlot().store(&culture);
}

const Culture* Culture::Find(std::string_view name) {
    int count = 0;
    const Culture* const* all = Table(count);
    // An extra spelling; "" needs no case of its own, since it equals the name of entry 0.
    if (text::EqualsIgnoreCase(name, "invariant")) return all[0];
    for (int i = 0; i < count; ++i)
        if (text::EqualsIgnoreCase(all[i]->Name(), name)) return all[i];
    return nullptr;
}

const Culture& Culture::Get(std::string_view name) {
    if (const Culture* c = Find(name)) return *c;
    throw ArgumentException("Culture is not supported. Culture name " + std::string(name) +
                            " is not supported.");
}

const Culture& Culture::FromLocale(std::string_view locale) {
    // "ru_RU.UTF-8@euro" -> "ru-RU"
    std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    std::string name(base);
    for (char& c : name)
        if (c == '_') c = '-';
    // "C.UTF-8" is cut to "C", which is not in the table, and so ends at the invariant culture.
    if (const Culture* c = Find(name); c && !name.empty()) return *c;
    return Invariant();
}

}  // namespace engine
