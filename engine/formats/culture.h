#pragma once
// Number and date conventions of the few cultures the game meets.
#include <string>
#include <string_view>

namespace engine {

class Culture {
public:
    // "" for the invariant culture, else "en-US", "ru-RU", "de-DE".
    const std::string& Name() const { return m_Name; }
    const std::string& DecimalSeparator() const { return m_Decimal; }
    const std::string& GroupSeparator() const { return m_Group; }
    // Text between a number and "%" ("", " ", or a no-break space).
    const std::string& PercentSpacing() const { return m_PercentSpacing; }
    const std::string& ShortDatePattern() const { return m_ShortDate; }
    const std::string& LongTimePattern() const { return m_LongTime; }
    const std::string& ShortTimePattern() const { return m_ShortTime; }
    // Short date + " " + long time: the general "G" form.
    std::string GeneralPattern() const { return m_ShortDate + " " + m_LongTime; }
    // Empty where the culture uses a 24-hour clock.
    const std::string& AMDesignator() const { return m_AM; }
    const std::string& PMDesignator() const { return m_PM; }
    bool IsInvariant() const { return m_Name.empty(); }

    static const Culture& Invariant();
    // The culture the game formats with; the runtime sets it.
    static const Culture& Current();
    // Takes one of the cultures above (from Get, Find or Invariant).
    static void SetCurrent(const Culture& culture);
    // Names ignore case; "" gives the invariant culture. Unknown names throw ArgumentException.
    static const Culture& Get(std::string_view name);
    static const Culture* Find(std::string_view name);
    // From a locale name such as "ru_RU.UTF-8" (LANG); the invariant culture when unknown.
    static const Culture& FromLocale(std::string_view locale);

private:
    Culture(std::string name, std::string decimal, std::string group, std::string percentSpacing,
            std::string shortDate, std::string longTime, std::string shortTime, std::string am,
            std::string pm);
    // Cultures live for the whole run, so Current() may hand out references.
    static const Culture* const* Table(int& count);

    std::string m_Name;
    std::string m_Decimal;
    std::string m_Group;
    std::string m_PercentSpacing;
    std::string m_ShortDate;
    std::string m_LongTime;
    std::string m_ShortTime;
    std::string m_AM;
    std::string m_PM;
};

}  // namespace engine
