// The filter browser from the main window: the window as the browser sees it (its host), and
// the browser's modal display for the openers.
#include <QGroupBox>
#include <optional>

#include "controls/ucCanvas.h"
#include "controls/ucProgress.h"
#include "effects/FilterBrowserHost.h"
#include "effects/fFilter.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"
#include "platform/qt/QuestionService.h"

// Each call goes to the window's own control or operation. The window owns the host, which is
// registered while the window lives.
class frmVeskFilterBrowserHost : public QObject, public FilterBrowserHost {
public:
    explicit frmVeskFilterBrowserHost(frmVesk& window) : QObject(&window), w_(window) {
        setObjectName("frmVeskFilterBrowserHost");
    }
    ~frmVeskFilterBrowserHost() override {
        if (filterbrowserhost::Get() == this) filterbrowserhost::Register(nullptr);
    }

    QWidget* Window() override { return &w_; }
    bool RefuseTiff() override { return w_.RefuseTiffFilters(); }
    std::string UntouchedCopyPath() const override { return frmVesk::UntouchedCopyPath(); }
    bool SetDIBPicture(const Picture& picture) override { return w_.pvSetDIBPicture(picture); }
    ucCanvas& Canvas() override { return *w_.Canvas; }
    void ShowProgress(bool visible) override { w_.Progress->setVisible(visible); }
    int StatsTop() const override { return w_.frameStats->mapToGlobal(QPoint(0, 0)).y(); }
    void RefreshQuickEditor() override { w_.frmQuickEditor->update(); }
    void GetScroll() override { w_.GetScroll(); }
    void SetScroll() override { w_.SetScroll(); }
    void DIBFilter_Progress(int32_t row) override { w_.DIBFilter_Progress(row); }
    void DIBFilter_ProgressEnd() override { w_.DIBFilter_ProgressEnd(); }
    void cboQuickSize_Click() override { w_.cboQuickSize_Click(); }
    bool WriteUntouchedCopy() override { return w_.WriteUntouchedCopy(); }
    void ShowUntouchedWriteFailure() override { w_.showUntouchedWriteFailure(); }
    bool BeginCommand() override {
        guard_.emplace(w_.mResizing);
        if (guard_->entered()) return true;
        guard_.reset();
        return false;
    }
    void EndCommand() override { guard_.reset(); }

private:
    frmVesk& w_;
    std::optional<CommandGuard> guard_;
};

void frmVesk::ShowFilterBrowser(int16_t Index) {
    auto* host = dynamic_cast<frmVeskFilterBrowserHost*>(
        findChild<QObject*>("frmVeskFilterBrowserHost", Qt::FindDirectChildrenOnly));
    if (!host) host = new frmVeskFilterBrowserHost(*this);
    filterbrowserhost::Register(host);

    fFilter dialog(*filterbrowserhost::Get(), this);
    if (!dialog.Initialize(Index)) return;
    QuestionService::instance().execDialog(dialog);
    // However the dialog ended, the main window gets the untouched copy back, as Close does.
    if (!dialog.Finished()) dialog.cmdClose_Click();
}
