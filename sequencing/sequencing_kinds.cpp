#include "sequencing/sequencing_kinds.h"

#include "modules/vector/wipe.h"
#include "sequencing/random_play.h"

namespace vivix {

void registerSequencingKinds(Framework& fw, Store* store) {
    registerBuiltinKind(fw, kModuleRandom, kRandomEntries);
    // The record ends with the framework record; a pool still set aside then (a drawing thread
    // that never closed its instances) is released with it.
    std::shared_ptr<RandomPlay> play(new RandomPlay, [](RandomPlay* p) {
        releaseRandomPool(*p);
        delete p;
    });
    play->framework = &fw;
    play->store = store;
    play->resetWipeRestartTick = resetWipeRestartTick;
    fw.randomPlay = std::move(play);
}

}  // namespace vivix
