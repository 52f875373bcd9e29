#pragma once

#include <string>
#include <string_view>

namespace renfold::dialogue {

// True when characters 2 and 3 of the path are ":" and "\".
bool HasDriveSpec(std::string_view path);

// The component scan: consumes workPath name by name and sets lengthFault to marker::kTooLong at
// the first name of 12 or more characters, to "" when the names scanned so far pass. An empty
// workPath leaves lengthFault as it was.
void ScanComponentLengths(std::string& workPath, std::string& lengthFault);

// The path as it is shown: a-z upper-cased, nothing else changed.
std::string DisplayForm(std::string_view path);

// The normalised reply to a yes/no question: its first character, upper-cased if a-z; the empty
// string for an empty reply or one that begins with a blank.
std::string NormaliseReply(std::string_view reply);

}  // namespace renfold::dialogue
