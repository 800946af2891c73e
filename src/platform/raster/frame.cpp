/*
 * Marks a frame's whole area changed; an empty frame gets none.
 */
#include "platform/raster/frame.h"

namespace mavu {

Frame WholeFrame(Frame frame) {
  frame.changed.Clear();
  if (!frame.Whole().Empty()) frame.changed.Add(frame.Whole());
  return frame;
}

}  // namespace mavu
