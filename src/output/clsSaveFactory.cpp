#include "output/clsSaveFactory.h"

#include <QCoreApplication>

#include "output/SaverHost.h"
#include "output/SaverObject.h"
#include "platform/qt/QuestionService.h"

std::string clsSaveFactory::SaveFile(bool& SelectTabs, std::string& Folder) {
    SaverHost* host = saverhost::Get();
    if (!host) return {};
    QString type = host->FileTypeText();
    if (type == "ICON .ico" || type == "ICON (.ico)" || type == "Icon (.ico)") {
        MsgBox("Cannot create icon image saving as bmp", vb::vbOKOnly, QCoreApplication::applicationName());
        type = "Bitmap .bmp";
    }
    std::unique_ptr<SaverObject> saver = CreateSaver(type);
    if (!saver) saver = CreateSaver("JPEG .jpg");
    return CallSaveFiletoSpecLoc(saver.get(), SelectTabs, Folder);
}
