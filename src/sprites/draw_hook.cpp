#include "sprites/draw_hook.h"

#include "sprites/nuki_gata.h"

namespace mavu {
namespace {
DrawSpriteFn g_draw = &DrawSprite;
}

DrawSpriteFn DrawSpriteHook() { return g_draw; }

void SetDrawSpriteHook(DrawSpriteFn fn) { g_draw = fn ? fn : &DrawSprite; }

}  // namespace mavu
