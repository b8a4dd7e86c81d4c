#pragma once
// The progress of a long effect or filter in the surface's status bar: once a run has taken
// more than a moment, the first panel shows how far it has come; the panel's text comes back
// when the run ends. Nothing lets events run: the panel repaints itself alone.
#include <QElapsedTimer>
#include <QLabel>
#include <functional>

#include "editor/EditingSurface.h"

class SurfaceProgress {
public:
    explicit SurfaceProgress(EditingSurface& surface)
        : panel_(surface.staPanels[0]), saved_(panel_ ? panel_->text() : QString()) {
        clock_.start();
    }
    ~SurfaceProgress() {
        if (shown_ && panel_) {
            panel_->setText(saved_);
            panel_->repaint();
        }
    }
    SurfaceProgress(const SurfaceProgress&) = delete;
    SurfaceProgress& operator=(const SurfaceProgress&) = delete;

    std::function<void(int, int)> callback() {
        return [this](int done, int total) {
            if (!panel_ || total <= 0 || clock_.elapsed() < 300) return;
            const int percent = static_cast<int>(100LL * done / total);
            if (shown_ && percent == percent_) return;
            shown_ = true;
            percent_ = percent;
            panel_->setText(QStringLiteral("Working... %1%").arg(percent));
            panel_->repaint();
        };
    }

private:
    QLabel* panel_;
    QString saved_;
    QElapsedTimer clock_;
    bool shown_ = false;
    int percent_ = -1;
};
