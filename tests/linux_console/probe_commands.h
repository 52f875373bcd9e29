#pragma once

#include <string>
#include <vector>

// The commands of console_probe; each takes the arguments after its name and returns the exit
// status of the tool.
namespace renfold::probe {

int PrintKeyboardMode(const std::vector<std::string>& args);
int SetKeyboardMode(const std::vector<std::string>& args);
int PrintLights(const std::vector<std::string>& args);
int SetKeymapEntry(const std::vector<std::string>& args);
int PrintKeymapEntry(const std::vector<std::string>& args);
int PrintActiveConsole(const std::vector<std::string>& args);
int PrintScreenWhen(const std::vector<std::string>& args);
int RunInNewSession(const std::vector<std::string>& args);
int RecordTyping(const std::vector<std::string>& args);
int PrintQueued(const std::vector<std::string>& args);
int PrintShiftState(const std::vector<std::string>& args);
int ActivateConsole(const std::vector<std::string>& args);
int SetLockFlags(const std::vector<std::string>& args);

}  // namespace renfold::probe
