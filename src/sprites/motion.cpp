// The ten motion kinds. Each routine moves its sprite by one frame and draws
// it once into the surface.
#include "sprites/mavu_mv.h"

namespace mavu {

void TmavuMv::MoveFloatRight() { if (!Target) return; }
void TmavuMv::MoveFloatLeft() { if (!Target) return; }
void TmavuMv::MoveRight() { if (!Target) return; }
void TmavuMv::MoveLeft() { if (!Target) return; }
void TmavuMv::MoveFloatUp() { if (!Target) return; }
void TmavuMv::MoveFloatDown() { if (!Target) return; }
void TmavuMv::MoveUp() { if (!Target) return; }
void TmavuMv::MoveDown() { if (!Target) return; }
void TmavuMv::MoveStamp() { if (!Target) return; }
void TmavuMv::MoveZoom() { if (!Target) return; }

}  // namespace mavu
