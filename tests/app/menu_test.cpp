// The menu's keys: the highlight wraps both ways, Enter hands the item to the callback,
// and every key that goes down is taken while the menu shows.
#include <gtest/gtest.h>

#include <vector>

#include "tests/app/game_flow_fixture.h"

namespace {

std::vector<int32_t> selections;
void recordSelection(int32_t item) { selections.push_back(item); }

class MenuTest : public GameFlowTest {
 protected:
  void SetUp() override {
    GameFlowTest::SetUp();
    selections.clear();
    menu->onSelect = recordSelection;
  }
};

TEST_F(MenuTest, HighlightMovesAndWrapsWithArrowsAndLetters) {
  // Key code and the highlight after it, starting from item 0. Codes are compared as one
  // byte, so e and g (the arrows' bytes) move like up and down.
  const struct {
    int key;
    int32_t selected;
  } steps[] = {{103, 1}, {103, 0}, {101, 1}, {101, 0}, {'s', 1}, {'s', 0}, {'w', 1},
               {'g', 0}, {'e', 1}, {'x', 1}, {103 + 256, 0}, {'W', 0}, {'S', 0}};
  for (const auto& step : steps) {
    EXPECT_TRUE(handleMenuKey(step.key)) << step.key;
    EXPECT_EQ(menu->selectedItem, step.selected) << "after key " << step.key;
  }
  EXPECT_TRUE(selections.empty());
}

TEST_F(MenuTest, EnterHandsTheHighlightedItemToTheCallback) {
  EXPECT_TRUE(handleMenuKey(13));
  handleMenuKey(103);
  EXPECT_TRUE(handleMenuKey(13));
  EXPECT_EQ(selections, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(menu->selectedItem, 1) << "the highlight stays where it was";

  menu->onSelect = nullptr;
  EXPECT_TRUE(handleMenuKey(13)) << "no callback: the key is still taken";
}

TEST_F(MenuTest, TakesEveryKeyWhileShownAndNoneWhileHidden) {
  for (int key = 0; key < 256; ++key) {
    if (key == 13) continue;
    EXPECT_TRUE(handleMenuKey(key)) << key;
  }
  menu->visible = false;
  const int32_t selected = menu->selectedItem;
  for (int key = 0; key < 256; ++key) EXPECT_FALSE(handleMenuKey(key)) << key;
  EXPECT_EQ(menu->selectedItem, selected);
  EXPECT_TRUE(selections.empty());

  menu = nullptr;
  EXPECT_FALSE(handleMenuKey(13)) << "before start-up has made the menu";
}

TEST_F(MenuTest, EnterOnTheFirstItemThroughTheKeyboardStartsTheCountdown) {
  menu->onSelect = onMenuSelect;
  onKeyDown(13, 0, 0);
  EXPECT_FALSE(menu->visible);
  EXPECT_EQ(countdown, 4);
  EXPECT_FALSE(newRacePending);
  EXPECT_TRUE(paused);
}

}  // namespace
