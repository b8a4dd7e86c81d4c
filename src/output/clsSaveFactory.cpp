/*
 * Turns the save type chosen in the main window into a saver object and has it write the folder
 * copy. The saver lives only for this call, and without a host nothing is written.
 */
#include "output/clsSaveFactory.h"

#include <QCoreApplication>

#include "output/SaverHost.h"
#include "output/SaverObject.h"
#include "platform/PictureFormats.h"
#include "platform/qt/QuestionService.h"

std::string clsSaveFactory::SaveFile(bool& SelectTabs, std::string& Folder) {
    SaverHost* host = saverhost::Get();
    if (!host) return {};
    QString type = host->FileTypeText();
    // The icon saver writes no copy into a folder: a bitmap stands in for it.
    const pictureformats::PictureFormat* format = pictureformats::OfSaveType(type.toStdString());
    if (format && format->kind == codec::Format::Ico) {
        MsgBox("Cannot create icon image saving as bmp", vb::vbOKOnly, QCoreApplication::applicationName());
        type = pictureformats::Of(codec::Format::Bmp)->saveType;
    }
    std::unique_ptr<SaverObject> saver = CreateSaver(type);
    // A type for which CreateSaver gives null falls back to the JPEG saver.
    if (!saver) saver = CreateSaver(pictureformats::Of(codec::Format::Jpeg)->saveType);
    return CallSaveFiletoSpecLoc(saver.get(), SelectTabs, Folder);
}
