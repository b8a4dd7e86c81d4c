/*
 * Routes calls made by member name to the saver of one picture format. The free functions pack
 * typed arguments into a vector of std::any, CallByName finds the name in the object's table, and
 * the lambda registered there unpacks them and runs the virtual method. A name must be registered
 * before it can be called, and a call that cannot be matched throws LateBindingError. Previews
 * also pass through a guard that lets one run at a time.
 */
#include "output/SaverObject.h"

#include "output/ClsSaveTIFF.h"
#include "output/SaverCommon.h"
#include "output/clsSaveBMP.h"
#include "output/clsSaveGIF.h"
#include "output/clsSaveICO.h"
#include "output/clsSaveJPG.h"
#include "output/clsSavePNG.h"
#include "platform/AtomicFile.h"
#include "platform/PictureFormats.h"

namespace {

[[noreturn]] void ThrowMissingMember() {
    throw LateBindingError(438, "Object doesn't support this property or method");
}

void CheckArgCount(const SaverObject::Args& args, size_t count) {
    if (args.size() != count)
        throw LateBindingError(450, "Wrong number of arguments or invalid property assignment");
}

// The stored type must be exactly T, as any_cast converts nothing: a string literal packed for a
// std::string fails with 13. A null pointer of the right type passes.
template <class T>
T& Arg(SaverObject::Args& args, size_t i) {
    T* value = std::any_cast<T>(&args[i]);
    if (!value) throw LateBindingError(13, "Type mismatch");
    return *value;
}

// The count check comes first, so the indexes 0 to 5 are in range. Order and types must match
// Pack.
SaverArgs Unpack(SaverObject::Args& args) {
    CheckArgCount(args, 6);
    SaverArgs a;
    a.SourceImage = Arg<SaverImageControl*>(args, 0);
    a.WorkPicture = Arg<SaverPictureBox*>(args, 1);
    a.CurrentFile = Arg<std::string>(args, 2);
    a.TargetFolder = Arg<std::string>(args, 3);
    a.SaveAsName = Arg<std::string>(args, 4);
    a.QualityList = Arg<QComboBox*>(args, 5);
    return a;
}

SaverObject::Args Pack(const SaverArgs& a) {
    return {a.SourceImage, a.WorkPicture, a.CurrentFile, a.TargetFolder, a.SaveAsName, a.QualityList};
}

}  // namespace

std::any SaverObject::CallByName(const std::string& name, Args& args) {
    auto it = members_.find(name);
    if (it == members_.end()) ThrowMissingMember();
    // A failure of this call reports its own reason, and none outlives it to be told later.
    struct FailureReasonScope {
        FailureReasonScope() { atomicfile::ClearFailureReason(); }
        // This runs even when the member throws, so a saver must use the reason before its method
        // returns.
        ~FailureReasonScope() { atomicfile::ClearFailureReason(); }
    } reasonScope;
    return it->second(args);
}

// The lambdas keep `this`, which stays valid because savers cannot be copied.
void SaverObject::AddSaverMembers() {
    members_["SaveFile"] = [this](Args& args) -> std::any {
        SaverArgs a = Unpack(args);
        return SaveFile(a);
    };
    members_["GetTemp"] = [this](Args& args) -> std::any {
        SaverArgs a = Unpack(args);
        GetTemp(a);
        return {};
    };
}

// A refused preview ends silently. The guard is held until finish has returned, so events handled
// meanwhile cannot start a second one.
void SaverObject::GetTemp(SaverArgs& args) {
    savercommon::PreviewGuard guard;
    if (!guard.acquired()) return;
    std::optional<TrialEncode> trial = PrepareTrial(args);
    if (!trial) return;
    // A trial file left from an earlier preview must never be measured as this one's result.
    const bool ok = savercommon::RemoveFile(trial->trial) && trial->encode(trial->trial);
    // Reached after a failure too, so that finish can show that there is no size.
    trial->finish(ok);
}

void SaverObject::AddSpecLocMember() {
    members_["SaveFiletoSpecLoc"] = [this](Args& args) -> std::any {
        CheckArgCount(args, 2);
        return SaveFiletoSpecLoc(Arg<bool>(args, 0), Arg<std::string>(args, 1));
    };
}

// Answers for a saver that registers the member without overriding it, with the same error 438 as
// an unknown name.
std::string SaverObject::SaveFiletoSpecLoc(bool&, std::string&) {
    ThrowMissingMember();
}

namespace {

template <class Saver>
std::unique_ptr<SaverObject> Make() {
    return std::make_unique<Saver>();
}

// The saver of each format that has one.
const struct {
    codec::Format format;
    std::unique_ptr<SaverObject> (*make)();
} kSavers[] = {
    {codec::Format::Jpeg, Make<clsSaveJPG>}, {codec::Format::Gif, Make<clsSaveGIF>},
    {codec::Format::Png, Make<clsSavePNG>},  {codec::Format::Tiff, Make<ClsSaveTIFF>},
    {codec::Format::Bmp, Make<clsSaveBMP>},  {codec::Format::Ico, Make<clsSaveICO>},
};

}  // namespace

std::unique_ptr<SaverObject> CreateSaver(const QString& saveType) {
    const pictureformats::PictureFormat* format = pictureformats::OfSaveType(saveType.toStdString());
    if (!format) return nullptr;
    for (const auto& saver : kSavers)
        if (saver.format == format->kind) return saver.make();
    // A known format without a row in kSavers ends here.
    return nullptr;
}

namespace {
SaverObject& NotNull(SaverObject* saver) {
    if (!saver) throw LateBindingError(91, "Object variable or With block variable not set");
    return *saver;
}
}  // namespace

std::string CallSaveFile(SaverObject* saver, SaverArgs args) {
    SaverObject::Args packed = Pack(args);
    std::any result = NotNull(saver).CallByName("SaveFile", packed);
    const std::string* path = std::any_cast<std::string>(&result);
    return path ? *path : std::string();
}

void CallGetTemp(SaverObject* saver, SaverArgs args) {
    SaverObject::Args packed = Pack(args);
    NotNull(saver).CallByName("GetTemp", packed);
}

std::string CallSaveFiletoSpecLoc(SaverObject* saver, bool& SelectTabs, std::string& Folder) {
    SaverObject::Args packed{SelectTabs, Folder};
    std::any result = NotNull(saver).CallByName("SaveFiletoSpecLoc", packed);
    const std::string* path = std::any_cast<std::string>(&result);
    return path ? *path : std::string();
}

// The guard covers the preparation alone and is released on return, so whoever runs finish later
// must take its own.
std::optional<TrialEncode> PrepareTrial(SaverObject* saver, SaverArgs args) {
    SaverObject& object = NotNull(saver);
    savercommon::PreviewGuard guard;
    if (!guard.acquired()) return std::nullopt;
    return object.PrepareTrial(args);
}
