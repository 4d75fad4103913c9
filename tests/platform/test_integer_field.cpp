/*
 * Checks how text typed into a dialog field becomes a number. ParseIntegerField decides only
 * whether the text is an integer, and ValidateIntegerField then applies the range and reports a
 * refusal through the user interface, which a fake replaces here to record the messages.
 */
#include "support/FakeServices.h"

#include "platform/IntegerField.h"

#include <gtest/gtest.h>

// Apart from blanks at the ends and one sign directly before the digits, nothing else may appear.
// Too large a number becomes 0x100000000, one above the largest 32-bit value, so a later range
// check still refuses it.
TEST(IntegerField, TheOneRuleOfTheDialogs) {
    struct Case {
        const char* text;
        std::optional<long long> value;
    } cases[] = {
        {"0", 0},
        {"100", 100},
        {" \t42\t ", 42}, // blanks around it
        {"+7", 7},
        {"-0", 0},
        {"-1", -1},                              // parses, so that the range check refuses it
        {"4294967295", 4294967295LL},            // the largest 32-bit value as it stands
        {"99999999999999999999", 0x100000000LL}, // saturates above every range, never wraps
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"+ 5", std::nullopt},
        {"1 2", std::nullopt},
        {"1x", std::nullopt},
        {"abc", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5", std::nullopt},
        {"1e2", std::nullopt},
        {"\n5", std::nullopt}, // only spaces and tabs count as blanks
        {"5\r", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // a digit of another script
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIntegerField(c.text), c.value) << '"' << c.text << '"';
}

// Both bounds are inclusive. Text that is no integer gets the general message, while a number out
// of range gets the one naming the bounds.
TEST(IntegerField, ValidationShowsTheFrameworkMessages) {
    // Declared before the services that are given its address, so it is destroyed after them.
    FakeUI ui;
    ScopedServices services(&ui, nullptr);
    struct Case {
        const char* text;
        long long min, max;
        const char* message; // none: accepted
    } cases[] = {
        {"50", 0, 100, nullptr},
        {"0", 0, 100, nullptr},
        {"100", 0, 100, nullptr},
        {"99", 0, 99, nullptr},
        {"100", 0, 99, "Please enter an integer between 0 and 99."},
        {"150", 0, 100, "Please enter an integer between 0 and 100."},
        {"-1", 0, 100, "Please enter an integer between 0 and 100."},
        {"4294967296", 0, 4294967295LL, "Please enter an integer between 0 and 4294967295."},
        {"", 0, 100, "Please enter an integer."},
        {"abc", 0, 100, "Please enter an integer."},
    };
    for (const auto& c : cases) {
        // The fake is shared by all rows, so old messages must go before one is counted.
        ui.messages.clear();
        // -7 lies outside every range in the table, so an output written despite a refusal would
        // show.
        long long value = -7;
        const bool ok = ValidateIntegerField(c.text, c.min, c.max, value);
        EXPECT_EQ(ok, c.message == nullptr) << c.text;
        if (c.message) {
            ASSERT_EQ(ui.messages.size(), 1u) << c.text;
            EXPECT_EQ(ui.messages[0].text, c.message);
            EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
            EXPECT_EQ(value, -7) << c.text; // unchanged
        } else {
            EXPECT_TRUE(ui.messages.empty()) << c.text;
            EXPECT_EQ(value, std::stoll(c.text));
        }
    }
}
