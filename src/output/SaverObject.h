#pragma once
// The saver interface, reached by member name as the main window calls it: a saver object
// chosen from the save-type text answers "SaveFile", "GetTemp" and (all but the icon saver)
// "SaveFiletoSpecLoc". A member the object lacks fails the way a missing member fails.
#include <QString>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class QComboBox;
class SaverImageControl;
class SaverPictureBox;

// A failed call by name, with the run-time error number and text it carries.
class LateBindingError : public std::runtime_error {
public:
    LateBindingError(int number, const std::string& text) : std::runtime_error(text), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

// The six arguments of SaveFile and GetTemp.
struct SaverArgs {
    SaverImageControl* SourceImage = nullptr;  // frmVesk.Image2
    SaverPictureBox* WorkPicture = nullptr;    // frmVesk.Picture1
    std::string CurrentFile;
    std::string TargetFolder;
    std::string SaveAsName;
    QComboBox* QualityList = nullptr;  // fDialogEx.cboQuality
};

// A size preview's trial, made ready on the GUI thread from the window's controls. `encode`
// works only on its own copy of the pixels and of every value it needs, so it may run on any
// thread; `finish` shows the figures of the trial file (none when `ok` is false) and runs on the
// GUI thread.
struct TrialEncode {
    std::string trial;  // the trial's own file name in the work folder ("tmp.jpg")
    std::function<bool(const std::string& path)> encode;
    std::function<void(bool ok)> finish;
};

class SaverObject {
public:
    using Args = std::vector<std::any>;
    using Member = std::function<std::any(Args&)>;

    virtual ~SaverObject() = default;
    SaverObject(const SaverObject&) = delete;
    SaverObject& operator=(const SaverObject&) = delete;

    bool HasMember(const std::string& name) const { return members_.count(name) != 0; }
    // Calls the member; throws LateBindingError 438 when there is none.
    std::any CallByName(const std::string& name, Args& args);
    // The size preview's trial made ready to encode; nothing when there is none to make (no
    // window to measure, or no picture for the icon saver).
    virtual std::optional<TrialEncode> PrepareTrial(SaverArgs& args) = 0;

protected:
    SaverObject() = default;
    // Registers SaveFile and GetTemp, taking the six arguments in their order.
    void AddSaverMembers();
    // Registers SaveFiletoSpecLoc (SelectTabs, Folder).
    void AddSpecLocMember();

    // SaveFile returns the path written, or "" when nothing was written (the caller then
    // reopens nothing).
    virtual std::string SaveFile(SaverArgs& args) = 0;
    // The size preview in one go: the trial made ready, encoded under its own name and shown.
    void GetTemp(SaverArgs& args);
    // Returns the path written, or "" when the copy could not be written.
    virtual std::string SaveFiletoSpecLoc(bool& SelectTabs, std::string& Folder);

private:
    std::map<std::string, Member> members_;
};

// The saver of the format whose save-type text (or one of its other texts) is `saveType`, as
// the format table names them ("JPEG .jpg", "ICON (.ico)", ...); nullptr for any other text.
std::unique_ptr<SaverObject> CreateSaver(const QString& saveType);

// Calls by name, packing the arguments as the late-bound call does. A null object fails with
// LateBindingError 91.
std::string CallSaveFile(SaverObject* saver, SaverArgs args);
void CallGetTemp(SaverObject* saver, SaverArgs args);
std::string CallSaveFiletoSpecLoc(SaverObject* saver, bool& SelectTabs, std::string& Folder);
// The size preview's trial made ready while no other preview runs; nothing when one runs or the
// saver has none to make. A null object fails with LateBindingError 91.
std::optional<TrialEncode> PrepareTrial(SaverObject* saver, SaverArgs args);
