/*
 * Looks up a framework record's play state and empties its instance pool.
 */
#include "sequencing/random_play.h"

#include "framework/module_lists.h"

namespace vivix {

RandomPlay* randomPlayOf(Framework& fw) {
    return fw.randomPlay.get();
}

void releaseRandomPool(RandomPlay& play) {
    for (ModuleInstance*& head : play.pool) {
        while (head != nullptr) {
            // Read before the release, after which head must not be used.
            ModuleInstance* next = head->next;
            if (play.framework != nullptr) {
                releaseModuleInstance(*play.framework, head);
            }
            head = next;
        }
    }
}

}  // namespace vivix
