// Maps an effect type to its processor. Runs off the audio path (constructors allocate).
#include "audio/fx/Chorus.h"
#include "audio/fx/Compressor.h"
#include "audio/fx/Distortion.h"
#include "audio/fx/Echo.h"
#include "audio/fx/EffectProcessor.h"
#include "audio/fx/Flanger.h"
#include "audio/fx/Gargle.h"
#include "audio/fx/Reverb.h"

namespace nebrik::audio {

// The caller owns the result. With no default label, a compiler that warns about unhandled
// enumerators can point out an effect type added without a case here.
std::unique_ptr<EffectProcessor> createEffectProcessor(EffectType type) {
    switch (type) {
        case EffectType::Chorus:
            return std::make_unique<fx::Chorus>();
        case EffectType::Compressor:
            return std::make_unique<fx::Compressor>();
        case EffectType::Distortion:
            return std::make_unique<fx::Distortion>();
        case EffectType::Echo:
            return std::make_unique<fx::Echo>();
        case EffectType::Flanger:
            return std::make_unique<fx::Flanger>();
        case EffectType::Gargle:
            return std::make_unique<fx::Gargle>();
        case EffectType::Reverb:
            return std::make_unique<fx::Reverb>();
    }
    // Reached when the value matches no case, for example an integer cast to EffectType, so
    // callers must check for null before use.
    return nullptr;
}

}  // namespace nebrik::audio
