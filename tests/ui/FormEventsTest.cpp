#include "ui/FormEvents.h"

#include "ui/ControlTable.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quelvano::test {
namespace {

// The events each window can report for a kind of control: Qt's signals and the Win32 notices deliver
// these and no others, so a row binding any other would never run.
std::set<FormEvent> reportedEvents(ControlKind kind) {
    switch (kind) {
    case ControlKind::Button:
        return {FormEvent::Click};
    case ControlKind::CheckBox:
        return {FormEvent::Toggle};
    case ControlKind::ReadOnlyEdit:
        return {FormEvent::DoubleClick};
    case ControlKind::Edit:
        return {FormEvent::Change, FormEvent::Exit};
    default:
        return {};
    }
}

bool isMenuItem(std::string_view name) {
    return std::any_of(kMenuTable.begin(), kMenuTable.end(),
                       [name](const MenuItemDesign& item) { return item.name == name; });
}

const ControlDesign* findControl(std::string_view name) {
    const auto found = std::find_if(kControlTable.begin(), kControlTable.end(),
                                    [name](const ControlDesign& control) { return control.name == name; });
    return found == kControlTable.end() ? nullptr : &*found;
}

TEST(FormEventsTest, EveryRowNamesAControlOrMenuItemThatReportsItsEvent) {
    for (const EventBinding& binding : kEventTable) {
        SCOPED_TRACE(std::string(binding.control));
        if (isMenuItem(binding.control)) {
            EXPECT_EQ(binding.event, FormEvent::Click);
            continue;
        }
        const ControlDesign* control = findControl(binding.control);
        ASSERT_NE(control, nullptr) << "not in the control table";
        EXPECT_TRUE(reportedEvents(control->kind).contains(binding.event));
    }
}

// A control a person clicks, ticks or double-clicks without anything bound to it would sit there dead.
TEST(FormEventsTest, EveryControlAPersonActsOnAndEveryMenuItemHasAnAction) {
    for (const ControlDesign& control : kControlTable) {
        SCOPED_TRACE(std::string(control.name));
        for (const FormEvent event : reportedEvents(control.kind)) {
            // Typing and leaving a field matter only where the field keeps a setting of its own.
            if (control.kind == ControlKind::Edit)
                continue;
            EXPECT_TRUE(boundAction(control.name, event).has_value());
        }
    }
    for (const MenuItemDesign& item : kMenuTable) {
        SCOPED_TRACE(std::string(item.name));
        EXPECT_TRUE(boundAction(item.name, FormEvent::Click).has_value());
    }
}

// The lookup takes the first row; a second one for the same event would never run.
TEST(FormEventsTest, NoEventIsBoundTwice) {
    std::set<std::pair<std::string_view, FormEvent>> seen;
    for (const EventBinding& binding : kEventTable)
        EXPECT_TRUE(seen.emplace(binding.control, binding.event).second) << binding.control;
}

// Each action runs from one place, so that a handler is not reached by surprise from another control.
TEST(FormEventsTest, NoActionIsBoundToTwoEvents) {
    std::set<FormAction> seen;
    for (const EventBinding& binding : kEventTable)
        EXPECT_TRUE(seen.insert(binding.action).second) << binding.control;
}

TEST(FormEventsTest, EveryContextMenuOpensOverAListAndHasItems) {
    std::set<std::string_view> menus;
    for (const PopupMenuBinding& binding : kPopupMenuTable) {
        SCOPED_TRACE(std::string(binding.control));
        const ControlDesign* control = findControl(binding.control);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->kind == ControlKind::Grid || control->kind == ControlKind::ListBox);
        EXPECT_TRUE(std::any_of(kMenuTable.begin(), kMenuTable.end(),
                                [&](const MenuItemDesign& item) { return item.menu == binding.menu; }));
        menus.insert(binding.menu);
    }
    // Every pop-up menu of the menu table opens somewhere.
    for (const MenuItemDesign& item : kMenuTable) {
        if (item.menu != kMainMenu) {
            EXPECT_TRUE(menus.contains(item.menu)) << item.menu;
        }
    }
}

// The Win32 window finds a control or menu item from the identifier a notice carries.
TEST(FormEventsTest, EveryIdentifierLeadsBackToItsName) {
    for (const ControlDesign& control : kControlTable)
        EXPECT_EQ(controlNameOfId(controlId(control.name)).value_or(""), control.name);
    for (const MenuItemDesign& item : kMenuTable)
        EXPECT_EQ(menuItemNameOfId(menuItemId(item.name)).value_or(""), item.name);
    for (const int outside :
         {0, 1, 2, controlId(kControlTable.back().name) + 1, menuItemId(kMenuTable.front().name) - 1,
          menuItemId(kMenuTable.back().name) + 1}) {
        EXPECT_FALSE(controlNameOfId(outside).has_value()) << outside;
        EXPECT_FALSE(menuItemNameOfId(outside).has_value()) << outside;
    }
}

} // namespace
} // namespace quelvano::test
