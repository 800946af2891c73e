/*
 * Keeps the draw function in one replaceable pointer that is never null: clearing it, as a state
 * reset does, brings DrawSprite back.
 */
#include "sprites/draw_hook.h"

#include "platform/runtime/process_state.h"
#include "sprites/nuki_gata.h"

namespace mavu {
namespace {
DrawSpriteFn g_draw = &DrawSprite;
}

DrawSpriteFn DrawSpriteHook() { return g_draw; }

void SetDrawSpriteHook(DrawSpriteFn fn) { g_draw = fn ? fn : &DrawSprite; }

namespace {
[[maybe_unused]] const bool g_draw_hook_reset_registered = RegisterStateReset([] { SetDrawSpriteHook(nullptr); });
}  // namespace

}  // namespace mavu
