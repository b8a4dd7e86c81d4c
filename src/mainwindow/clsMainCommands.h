#pragma once
// The main window's command handler. The tool bar, several buttons and menu items and the
// welcome window do not act themselves: they pass a short key ("Browse", "RotateRight", ...)
// to ToolBar_ButtonClick, which runs the command of that key. Callers reach the handler by
// member name on the one instance gMainCommands, as a late-bound call.
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

class frmVesk;

class clsMainCommands {
public:
    clsMainCommands();

    // Calls a member by its name with the key. A name the class lacks fails the way a missing
    // member fails: LateBindingError 438 (output/SaverObject.h).
    void CallByName(const std::string& member, const QString& key);
    bool HasMember(const std::string& member) const { return members_.count(member) != 0; }

    // Runs the command of `key` (compared exactly; an unknown key does nothing) on the main
    // window of the process.
    void ToolBar_ButtonClick(const QString& key);

private:
    std::map<std::string, std::function<void(const QString&)>> members_;
};

// The process's command handler, created at start-up (frmVesk::CreateMainCommands).
inline std::unique_ptr<clsMainCommands> gMainCommands;

namespace mdlGeneral {
// Opens the multi-edit wizard in one of its modes ("Resize", "Web", "CD", "Email"); while it
// gathers or runs it is only brought forward.
void OpenMultiEditWizard(const QString& mode);
// Unloads the wizard unless it is gathering or running.
void UnloadIdleWizard();
}  // namespace mdlGeneral

// A picture command that lets pending events run holds the window's busy flag (the flag the
// resize commands hold), so that a second picture command asked for meanwhile does not start.
class CommandGuard {
public:
    explicit CommandGuard(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
    ~CommandGuard() { release(); }
    CommandGuard(const CommandGuard&) = delete;
    CommandGuard& operator=(const CommandGuard&) = delete;
    bool entered() const { return entered_; }
    // Gives the flag back early, before the command hands over to one that takes it itself.
    void release() {
        if (entered_) flag_ = false;
        entered_ = false;
    }

private:
    bool& flag_;
    bool entered_;
};
