/*
 * Builds the gem line from the wallet's count on each update, so no other code has to refresh it.
 */
#include "fail/ReviveGemsLabel.h"

#include <string>

#include "common/StoredKeys.h"
#include "common/Wallet.h"
#include "engine/store.h"

namespace com::velut::tolvek {

void ReviveGemsLabel::update() {
    engine::Text* text = label.get();
    if (!text) return;
    const int32_t gems = Wallet(engine().store()).gems();
    // Only 1 is singular: 0 reads "0 gems".
    text->text = "You have " + std::to_string(gems) + (gems == 1 ? " gem" : " gems");
}

}  // namespace com::velut::tolvek
