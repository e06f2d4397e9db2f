// Input fields and dropdowns.
#include <gtest/gtest.h>

#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using Strings = std::vector<std::string>;

// Checks text entry and choosing from a list, once by feeding characters straight into an input
// field and otherwise through simulated keys and taps. The pointer tests need an event system and
// a frame after setup, and then a few frames for each tap to take effect. Listeners collect the
// reported values, so a change made silently or an ignored key shows up as a missing entry.
TEST_F(UiTest, InputFieldFiltersByContentTypeAndLimit) {
    auto canvas = MakeCanvas("Canvas");
    auto o = MakeImage(canvas, "Field", {0, 0, 200, 40});
    auto field = o->AddComponent<engine::ui::InputField>();
    auto label = MakeRect(o, "Label", {0, 0, 200, 40})->AddComponent<engine::ui::Text>();
    field->SetTextComponent(label);
    // A minus sign counts only at the start, so "-12-3a4" becomes "-1234". The limit applies to
    // accepted characters: in "12a345" the letter takes no place and the 5 is the one dropped. Pin
    // masks only what is shown, GetText still returns the digits. A backspace removes the
    // character before it, so "ab\bc" gives "ac".
    struct Case {
        engine::ui::ContentType type;
        int limit;
        const char* typed;
        const char* text;
        const char* shown;
    } cases[] = {
        {engine::ui::ContentType::Standard, 0, "Hi, мир", "Hi, мир", "Hi, мир"},
        {engine::ui::ContentType::Standard, 3, "abcdef", "abc", "abc"},
        {engine::ui::ContentType::IntegerNumber, 0, "-12-3a4", "-1234", "-1234"},
        {engine::ui::ContentType::Pin, 4, "12a345", "1234", "****"},
        {engine::ui::ContentType::Standard, 0, "ab\bc", "ac", "ac"},
    };
    for (auto& c : cases) {
        // Emptied before the type and limit change, so no text from the previous row is left over.
        field->SetText("");
        field->SetContentType(c.type);
        field->SetCharacterLimit(c.limit);
        field->SimulateTyping(c.typed);
        EXPECT_EQ(field->GetText(), c.text) << c.typed;
        EXPECT_EQ(label->GetText(), c.shown) << c.typed;
    }
}

TEST_F(UiTest, InputFieldTakesTypedTextWhileSelectedAndEndsOnReturn) {
    MakeEventSystem();
    auto canvas = MakeCanvas("Canvas");
    auto o = MakeImage(canvas, "Field", {0, 0, 200, 40});
    auto field = o->AddComponent<engine::ui::InputField>();
    field->OnValueChanged().AddListener(engine::Action<std::string>(
        engine::ActionKey{nullptr, "v"}, [this](std::string s) { events->push_back("value:" + s); }));
    field->OnEndEdit().AddListener(engine::Action<std::string>(
        engine::ActionKey{nullptr, "e"}, [this](std::string s) { events->push_back("end:" + s); }));
    Step();
    test::Input::Type("x");  // not selected yet: ignored
    Step();
    test::Input::Tap({100, 20});
    StepFrames(2);
    EXPECT_TRUE(field->IsFocused());
    test::Input::Type("ok");
    test::Input::KeyDown(engine::KeyCode::Return);
    StepFrames(2);
    // One report per character, then the end of editing with the full text. The early "x" must not
    // appear anywhere.
    EXPECT_EQ(*events, (Strings{"value:o", "value:ok", "end:ok"}));
    EXPECT_FALSE(field->IsFocused());
}

TEST_F(UiTest, DropdownOpensAListAndChoosingSetsTheValue) {
    MakeEventSystem();
    auto canvas = MakeCanvas("Canvas");
    auto o = MakeImage(canvas, "Dropdown", {100, 500, 200, 40});
    auto dd = o->AddComponent<engine::ui::Dropdown>();
    auto caption = MakeRect(o, "Caption", {100, 500, 200, 40})->AddComponent<engine::ui::Text>();
    // The caption covers the whole dropdown; it must let taps through to the image underneath.
    caption->SetRaycastTarget(false);
    dd->SetCaptionText(caption);
    dd->AddOptions({"Low", "Medium", "High"});
    std::vector<int> raised;
    dd->OnValueChanged().AddListener(
        engine::Action<int>(engine::ActionKey{nullptr, "d"}, [&raised](int v) { raised.push_back(v); }));
    // Adding options shows the first one without a choice being made.
    EXPECT_EQ(caption->GetText(), "Low");
    // Updates the caption but not the listeners; the later check for a single 2 would fail if this
    // were reported.
    dd->SetValueSilently(1);
    EXPECT_EQ(caption->GetText(), "Medium");
    Step();

    test::Input::Tap({200, 520});
    StepFrames(3);
    ASSERT_TRUE(dd->IsExpanded());
    ASSERT_EQ(dd->ListItems().size(), 3u);
    // The list opens with the current value, index 1, marked.
    EXPECT_TRUE(dd->ListItems()[1]->IsOn());
    // Items hang below the caption, 40 px each: "High" is the third.
    test::Input::Tap({200, 500 - 100});
    StepFrames(3);
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(dd->Value(), 2);
    EXPECT_EQ(caption->GetText(), "High");
    EXPECT_EQ(raised, (std::vector<int>{2}));

    // A tap outside the list closes it without a change.
    test::Input::Tap({200, 520});
    StepFrames(3);
    ASSERT_TRUE(dd->IsExpanded());
    test::Input::Tap({1000, 100});
    StepFrames(3);
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(raised.size(), 1u);
    // Past the last of the three options; the value must remain a valid index, here 2.
    dd->SetValue(7);
    EXPECT_EQ(dd->Value(), 2);
}

}  // namespace
}  // namespace uitest
