// SPDX-License-Identifier: GPL-3.0-or-later
// The method list: insert, delete by number with the current-slot rule,
// selection and the Methods menu items.
#include "valves/methods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor {
namespace {

// A method whose parameters are recognisable by its voltage text.
MethodParams methodWithVoltage(const std::string& voltage) {
    MethodParams m = MethodParams::defaults();
    m.setVoltageText(voltage);
    return m;
}

// Builds Standard (0), then inserts the named methods in order, each with
// its own voltage text "<name> V", so slots can be told apart.
Configuration withMethods(const std::vector<std::string>& names) {
    Configuration config = Configuration::defaults();
    for (const auto& name : names) {
        // The voltage has to be set before the insert, because insertMethod copies the working
        // parameters into the new slot 0. For {"A", "B"} the result is B in slot 0, A in slot 1
        // and Standard in slot 2, with B current.
        config.method = methodWithVoltage(name + " V");
        EXPECT_TRUE(insertMethod(config, name).has_value());
    }
    return config;
}

std::vector<std::string> menuTexts(const ConfigRecord& image) {
    std::vector<std::string> texts;
    for (const auto& item : methodMenuItems(image)) texts.push_back(item.text);
    return texts;
}

// Returns an empty string when no item is checked, and fails the calling test when more than one
// is.
std::string checkedText(const ConfigRecord& image) {
    std::string checked;
    for (const auto& item : methodMenuItems(image)) {
        if (item.checked) {
            EXPECT_TRUE(checked.empty()) << "two items checked";
            checked = item.text;
        }
    }
    return checked;
}

// Reads the name through the slot index and not through the menu, so tests can check the two
// against each other.
std::string currentName(const Configuration& config) {
    return config.image.methodName(config.image.currentSlot());
}

TEST(MethodMenu, DefaultShowsStandardChecked) {
    const Configuration config = Configuration::defaults();
    const auto items = methodMenuItems(config.image);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], (MethodMenuItem{519, "0 - Standard", true}));
    EXPECT_EQ(methodSlotOfCommand(config.image, 519), 0);
    // The slot is 519 minus the id. With Standard alone only slot 0 is used: 518 would be slot 1,
    // 520 slot -1 and 509 slot 10.
    EXPECT_EQ(methodSlotOfCommand(config.image, 518), std::nullopt);
    EXPECT_EQ(methodSlotOfCommand(config.image, 520), std::nullopt);
    EXPECT_EQ(methodSlotOfCommand(config.image, 509), std::nullopt);
}

TEST(MethodMenu, ItemsRunFromOldestToNewestWithIds519MinusSlot) {
    Configuration config = withMethods({"A", "B"});
    const auto items = methodMenuItems(config.image);
    ASSERT_EQ(items.size(), 3u);
    // Ids and shown numbers both run against the slots. Standard sits in slot 2 of 0 to 2, so its
    // id is 519 - 2 = 517 and its number 2 - 2 = 0.
    EXPECT_EQ(items[0], (MethodMenuItem{517, "0 - Standard", false}));
    EXPECT_EQ(items[1], (MethodMenuItem{518, "1 - A", false}));
    EXPECT_EQ(items[2], (MethodMenuItem{519, "2 - B", true}));
}

TEST(InsertMethod, CopiesWorkingParametersIntoSlotZeroAndMakesItCurrent) {
    Configuration config = Configuration::defaults();
    config.method.setDamping(40);  // a working change not stored into Standard
    const auto added = insertMethod(config, "A");
    // The returned id is the one that joins the menu, not the new method's. A takes slot 0 and
    // with it 519, while Standard moves to slot 1 and gets 518.
    ASSERT_EQ(added, 518);  // placed directly above 519
    EXPECT_EQ(config.image.highestSlot(), 1);
    EXPECT_EQ(config.image.currentSlot(), 0);
    EXPECT_EQ(config.image.methodName(0), "A");
    EXPECT_EQ(config.image.methodName(1), "Standard");
    EXPECT_EQ(config.image.methodSlot(0).damping(), 40);
    // Standard keeps damping 0: the unstored 40 goes into the new slot only.
    EXPECT_EQ(config.image.methodSlot(1).damping(), 0);
    EXPECT_EQ(config.method, config.image.methodSlot(0));
    EXPECT_EQ(menuTexts(config.image), (std::vector<std::string>{"0 - Standard", "1 - A"}));
    EXPECT_EQ(checkedText(config.image), "1 - A");
}

TEST(InsertMethod, NamesAreCutTo20CharactersMayRepeatOrBeEmptyAndShowAsTyped) {
    Configuration config = withMethods({"", "Standard"});
    EXPECT_TRUE(insertMethod(config, "abcdefghijklmnopqrstuvwxyz"));
    EXPECT_TRUE(insertMethod(config, "Fe&Cu"));
    // A single ampersand in a menu text marks the shortcut letter, so it is doubled for display.
    // The stored name, checked below, keeps one.
    EXPECT_EQ(menuTexts(config.image),
              (std::vector<std::string>{"0 - Standard", "1 - ", "2 - Standard",
                                        "3 - abcdefghijklmnopqrst", "4 - Fe&&Cu"}));
    EXPECT_EQ(config.image.methodName(0), "Fe&Cu");
}

TEST(InsertMethod, AnEleventhInsertDoesNothing) {
    // Standard and these nine fill all ten slots.
    Configuration config = withMethods({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    ASSERT_EQ(methodCount(config.image), 10);
    EXPECT_FALSE(canInsertMethod(config.image));
    // Makes the working parameters differ from slot 0, so a refused insert that still copied them
    // would show. The snapshot is taken afterwards and therefore includes the 77.
    config.method.setDamping(77);
    const Configuration before = config;
    EXPECT_EQ(insertMethod(config, "10"), std::nullopt);
    EXPECT_EQ(config.image, before.image);
    EXPECT_EQ(config.method, before.method);
    // The tenth method got the id 510, the last one there is.
    EXPECT_EQ(methodMenuItems(config.image).front().command, 510);
}

TEST(MethodNumber, ParsesWholeNumbersOnly) {
    // Leading blanks and a sign are accepted, but anything after the digits is refused, even a
    // blank. Parsing does not check that a method has the number, so -1 and 256 pass here and
    // deleteMethod has to refuse them. The last case is too large for an int.
    struct Case {
        const char* text;
        std::optional<int> number;
    } cases[] = {
        {"2", 2},
        {"  1", 1},
        {"+0", 0},
        {"-1", -1},
        {"256", 256},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"x", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"1e0", std::nullopt},
        {"-", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseMethodNumber(c.text), c.number) << '"' << c.text << '"';
}

// Standard (number 0, slot 2), A (1, slot 1), B (2, slot 0).
struct DeleteCase {
    const char* name;
    const char* current;  // the method current before the delete
    const char* number;   // typed into the dialog
    // The expected item texts from top to bottom after the delete, already renumbered from 0.
    std::vector<std::string> menu;
    const char* currentAfter;
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteMethod : public testing::TestWithParam<DeleteCase> {};

// The current slot index stays put while methods shift beneath it, and drops to the highest slot
// only if it falls off the end. With A current in slot 1, deleting number 2 removes B from slot 0;
// A moves to slot 0 and Standard to slot 1, so Standard becomes current.
TEST_P(DeleteMethod, ShiftsSlotsAndFollowsTheCurrentSlotRule) {
    const DeleteCase& c = GetParam();
    Configuration config = withMethods({"A", "B"});
    // Finds the command id by the end of the item text: " - A" matches "1 - A".
    for (const auto& item : methodMenuItems(config.image)) {
        if (item.text.ends_with(std::string(" - ") + c.current))
            selectMethodCommand(config, item.command);
    }
    // Guards the set-up: if no item matched, B would still be current and the case would test
    // something else.
    ASSERT_EQ(currentName(config), c.current);

    // The string_view overload parses typed text; another one takes the number as an int.
    const auto removed = deleteMethod(config, std::string_view(c.number));
    // Three methods use 517 to 519. Whichever one goes, the two left occupy 518 and 519, so 517
    // disappears.
    ASSERT_EQ(removed, 517);  // always the top item
    EXPECT_EQ(menuTexts(config.image), c.menu);
    EXPECT_EQ(currentName(config), c.currentAfter);
    // Drops the four characters of a prefix such as "0 - ". This relies on a single-digit number.
    EXPECT_EQ(checkedText(config.image).substr(4), c.currentAfter);
    // The working parameters are the new current slot's, and each slot kept
    // its own parameters while moving.
    EXPECT_EQ(config.method, config.image.methodSlot(config.image.currentSlot()));
    for (int slot = 0; slot <= config.image.highestSlot(); ++slot) {
        const std::string name = config.image.methodName(slot);
        // Standard still has the default voltage text, whereas withMethods gave the others their
        // name plus " V".
        const std::string voltage = name == "Standard" ? "1000 V" : name + " V";
        EXPECT_EQ(config.image.methodSlot(slot).voltageText(), voltage) << name;
    }
}

// With Standard current in slot 2, any delete leaves 1 as the highest slot, so the index drops to
// 1. That slot holds Standard again if B was deleted, but A if Standard itself was.
INSTANTIATE_TEST_SUITE_P(
    Methods, DeleteMethod,
    testing::Values(
        DeleteCase{"NewerThanCurrent", "A", "2", {"0 - Standard", "1 - A"}, "Standard"},
        DeleteCase{
            "NewestWhileOldestCurrent", "Standard", "2", {"0 - Standard", "1 - A"}, "Standard"},
        DeleteCase{"CurrentNewest", "B", "2", {"0 - Standard", "1 - A"}, "A"},
        DeleteCase{"CurrentMiddle", "A", "1", {"0 - Standard", "1 - B"}, "Standard"},
        DeleteCase{"CurrentOldest", "Standard", " 0", {"0 - A", "1 - B"}, "A"},
        DeleteCase{"OlderThanCurrent", "B", "0", {"0 - A", "1 - B"}, "B"}),
    [](const testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

TEST(DeleteMethodRejects, NonMethodNumbersAndTheLastMethod) {
    Configuration config = withMethods({"A", "B"});
    config.method.setDamping(12);  // an unsaved working change must survive
    const Configuration before = config;
    // The numbers in use are 0 to 2. The value 256 would become a valid 0 if it were cut to one
    // byte.
    for (const char* text : {"3", "-1", "256", "x", "", "1 "}) {
        EXPECT_EQ(deleteMethod(config, std::string_view(text)), std::nullopt) << text;
        EXPECT_EQ(config.image, before.image) << text;
        EXPECT_EQ(config.method, before.method) << text;
    }

    Configuration single = Configuration::defaults();
    EXPECT_FALSE(canDeleteMethod(single.image));
    // Number 0 does exist here, so the refusal comes from the rule that one method must remain.
    EXPECT_EQ(deleteMethod(single, 0), std::nullopt);
    EXPECT_EQ(single.image.highestSlot(), 0);
    EXPECT_EQ(single.image.methodName(0), "Standard");
}

TEST(SelectMethod, ReloadsTheSlotAndDropsUnstoredWorkingChanges) {
    Configuration config = withMethods({"A"});
    ASSERT_EQ(currentName(config), "A");
    config.method.setVoltageText("250 mV");
    config.method.setDamping(50);

    // A is already current, yet choosing it again still reloads its slot over the working
    // parameters.
    EXPECT_TRUE(selectMethodCommand(config, 519));  // A again
    EXPECT_EQ(config.method.voltageText(), "A V");
    EXPECT_EQ(config.method.damping(), 0);

    EXPECT_TRUE(selectMethodCommand(config, 518));  // Standard
    EXPECT_EQ(config.image.currentSlot(), 1);
    EXPECT_EQ(config.method.voltageText(), "1000 V");
    EXPECT_EQ(checkedText(config.image), "0 - Standard");

    // Only used slots can be chosen.
    const Configuration before = config;
    // With slots 0 and 1 in use, 517 would be slot 2 and 501 would be slot 18.
    EXPECT_FALSE(selectMethodCommand(config, 517));
    EXPECT_FALSE(selectMethodCommand(config, 501));
    EXPECT_EQ(config.image, before.image);
    EXPECT_EQ(config.method, before.method);
}

TEST(SelectMethod, StoredChangesSurviveAndFollowTheSelection) {
    Configuration config = withMethods({"A"});
    config.method.setDamping(30);
    // Copies the working parameters into the current slot, A's. Without this the next selection
    // would discard the damping of 30.
    config.storeCurrentMethod();
    selectMethodCommand(config, 519);  // slot 0 is A
    selectMethodCommand(config, 518);  // Standard
    // Standard still has 0, so storing changed A's slot alone.
    EXPECT_EQ(config.method.damping(), 0);
    selectMethodCommand(config, 519);
    EXPECT_EQ(config.method.damping(), 30);
}

}  // namespace
}  // namespace velmor
