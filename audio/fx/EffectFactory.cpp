// Maps an effect type to its processor. Runs off the audio path (constructors allocate).
#include "audio/fx/EffectProcessor.h"

namespace nebrik::audio {

std::unique_ptr<EffectProcessor> createEffectProcessor(EffectType type) {
    switch (type) {
        case EffectType::Chorus:
        case EffectType::Compressor:
        case EffectType::Distortion:
        case EffectType::Echo:
        case EffectType::Flanger:
        case EffectType::Gargle:
        case EffectType::Reverb:
            return nullptr;  // processors arrive one by one
    }
    return nullptr;
}

}  // namespace nebrik::audio
