#include "effects/EffectTarget.h"

#include "effects/EffectDialog.h"

EffectTarget::~EffectTarget() {
    EffectDialog::TargetGone(this);
}

namespace effecthost {
namespace {
EffectHost* gHost = nullptr;
}

void Register(EffectHost* host) {
    gHost = host;
}
EffectHost* Get() {
    return gHost;
}
}  // namespace effecthost
