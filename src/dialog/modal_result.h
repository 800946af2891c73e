// How a dialog was closed: not yet, with O.K, or cancelled.
#pragma once

namespace mavu {

enum class ModalResult { Pending, Ok, Cancel };

}  // namespace mavu
