// The Text tool's box: it floats over the paint area where the tool was pressed, grows one
// letter ahead of its text, and is drawn onto the picture on Enter, a double-click or the loss
// of focus; Esc drops it. Format > Font chooses its font and, in a colour step, the fore colour.
#include <QAction>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include "editor/EditingSurface.h"
#include "editor/PaintArea.h"
#include "editor/SurfaceWidgets.h"
#include "platform/qt/QuestionService.h"

namespace {

constexpr int kKeyEnter = 13;
constexpr int kKeyEsc = 27;

// The box reports its key presses before it takes them, and its releases and double-clicks.
class TextBox : public QLineEdit {
public:
    TextBox(EditingSurface* surface, QWidget* parent) : QLineEdit(parent), surface_(surface) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        surface_->txtText_KeyDown(KeyCode(e));
        // Enter and Esc do their work when they are released.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) return;
        QLineEdit::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        QLineEdit::keyReleaseEvent(e);
        surface_->txtText_KeyUp(KeyCode(e));
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        surface_->txtText_LostFocus();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QLineEdit::mouseDoubleClickEvent(e);
        surface_->txtText_DblClick();
    }

private:
    static int KeyCode(QKeyEvent* e) {
        switch (e->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                return kKeyEnter;
            case Qt::Key_Escape:
                return kKeyEsc;
            default:
                return e->key() & 0xFFFF;
        }
    }
    EditingSurface* surface_;
};

// The design's font, "MS Sans Serif" at 9.75 points, is the platform's sans-serif face here.
QFont DefaultTextFont() {
    QFont f;
    f.setFamily(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(9.75);
    return f;
}

}  // namespace

void EditingSurface::buildTextBox() {
    picPaint->setFont(DefaultTextFont());
    txtText = new TextBox(this, picPaint);
    txtText->setObjectName("txtText");
    txtText->setFrame(false);
    txtText->setTextMargins(0, 0, 0, 0);
    txtText->setContentsMargins(0, 0, 0, 0);
    txtText->setFont(picPaint->font());
    txtText->hide();
    lblTextSize = new QLabel(picPaint);
    lblTextSize->setObjectName("lblTextSize");
    lblTextSize->setFont(picPaint->font());
    lblTextSize->setContentsMargins(0, 0, 0, 0);
    lblTextSize->hide();

    mnuFont = new QAction("&Font...", this);
    mnuFont->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuFont->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mnuFont);
    connect(mnuFont, &QAction::triggered, this, [this] { mnuFont_Click(); });
    mnuFormat->insertAction(mnuFormat->actions().value(0), mnuFont);
}

// A press of the Text tool opens the box at the press; a press while it is open moves it.
void EditingSurface::PlaceTextBox(int X, int Y) {
    const QPoint view(static_cast<int>(X * mZoomFactor), static_cast<int>(Y * mZoomFactor));
    if (txtText->isHidden()) {
        QPalette pal = txtText->palette();
        pal.setColor(QPalette::Base, BackColor());
        pal.setColor(QPalette::Text, ForeColor());
        txtText->setPalette(pal);
        txtText->move(view);
        txtText->clear();
        MeasureTextBox("M");
        txtText->show();
        txtText->raise();
    } else {
        textTag_ = "moving";
        txtText->move(view);
    }
    txtText->setFocus();
}

// The box is as large as the measuring label showing its text and one letter more.
void EditingSurface::MeasureTextBox(const QString& letter) {
    lblTextSize->setText(txtText->text() + letter);
    lblTextSize->adjustSize();
    txtText->resize(lblTextSize->size());
}

void EditingSurface::txtText_KeyDown(int /*KeyCode*/) {
    MeasureTextBox("M");
}

void EditingSurface::txtText_KeyUp(int KeyCode) {
    if (KeyCode == kKeyEnter) {
        CommitTextBox();
    } else if (KeyCode == kKeyEsc) {
        txtText->hide();
    } else {
        MeasureTextBox("O");
    }
    if (txtText->isHidden()) picPaint->setFocus();
}

// The paint area takes the focus before it hears of the press that may only move the box, so
// the decision waits until that press has been handled.
void EditingSurface::txtText_LostFocus() {
    QTimer::singleShot(0, this, [this] {
        if (textTag_ != "moving" && !txtText->isHidden() && !txtText->hasFocus()) {
            CommitTextBox();
            picPaint->setFocus();
        }
        textTag_.clear();
    });
}

void EditingSurface::txtText_DblClick() {
    txtText_KeyUp(kKeyEnter);
}

// The text goes into the picture with its top at the box's top, in the paint area's font and
// the fore colour of this moment; an empty box still takes its snapshot.
void EditingSurface::CommitTextBox() {
    if (txtText->isHidden()) return;
    const QPoint at(static_cast<int>(txtText->x() / mZoomFactor),
                    static_cast<int>(txtText->y() / mZoomFactor));
    const QString text = txtText->text();
    txtText->hide();
    if (!text.isEmpty()) {
        QPainter p(&Image());
        p.setFont(picPaint->font());
        p.setPen(ForeColor());
        const QRect box(at, QSize(Picture().width() + 1, Picture().height() + 1));
        QRect drawn;
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text, &drawn);
        p.end();
        Painted(drawn.adjusted(-1, -1, 1, 1));
    }
    SetImageBuffer();
}

// The font dialog has no colour of its own: a colour step follows it, whose colour becomes the
// pen and fore colour. Cancel in the font dialog applies nothing.
void EditingSurface::mnuFont_Click() {
    QFontDialog dialog(picPaint->font(), this);
    dialog.setObjectName("cdlFonts");
    if (QuestionService::instance().execDialog(dialog) != QDialog::Accepted) return;
    const QFont chosen = dialog.currentFont();
    for (QWidget* w : {static_cast<QWidget*>(picPaint), static_cast<QWidget*>(txtText),
                       static_cast<QWidget*>(lblTextSize)})
        w->setFont(chosen);
    if (const auto c = AskColor(this, ForeColor())) {
        FinishShape();
        lblForeColor->setColor(*c);
        FinishShape();
        QPalette pal = txtText->palette();
        pal.setColor(QPalette::Text, *c);
        txtText->setPalette(pal);
    }
    MeasureTextBox("M");
}
