/*
 * Empties the list of names, so Count() is 0 after each call.
 */
#include "platform/file_list.h"

namespace mavu {

void FileList::SetDirectory(const std::string&) { names_.clear(); }

}  // namespace mavu
