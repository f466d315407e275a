#pragma once

namespace ah {

// The main camera's shake: its "CameraShake" animation rewound, run at `speed` and faded in over
// 0.35 s, stopping what else its layer plays. Nothing happens without a main camera or the clip.
void shakeMainCamera(float speed);

}  // namespace ah
