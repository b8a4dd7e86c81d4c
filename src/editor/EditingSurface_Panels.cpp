// The option panels (dot size, fill option, brush stamp), the palette with the fore and fill
// swatches, the colour dialog and the Border and Fill Style items.
#include <QAction>
#include <QColorDialog>
#include <optional>

#include "editor/EditingSurface.h"
#include "editor/SurfaceWidgets.h"
#include "platform/qt/QuestionService.h"

// Cells of 250 twips in two columns from X = 75 and four rows from Y = 150; a cell includes
// its upper and left edge. A press outside every cell keeps the size.
void EditingSurface::fraOptDot_MouseDown(int Button, int X, int Y) {
    if (Button != 1) return;
    if (X >= 75 && X < 575 && Y >= 150 && Y < 1150) {
        FinishShape();
        mDotSize = (Y - 150) / 250 * 2 + (X - 75) / 250;
        FinishShape();
    }
    fraOptDot->update();
}

// Three bands of 300 twips with gaps of 25 between them; X plays no part.
void EditingSurface::fraOptFill_MouseDown(int Button, int /*X*/, int Y) {
    if (Button != 1) return;
    int option = -1;
    if (Y >= 125 && Y < 425)
        option = 0;
    else if (Y >= 450 && Y < 750)
        option = 1;
    else if (Y >= 775 && Y < 1075)
        option = 2;
    if (option < 0) return;
    mFillOption = option;
    fraOptFill->update();
}

void EditingSurface::imgBrush_MouseDown(int Index) {
    mBrushShape = Index;
    fraBrush->update();
}

QColor EditingSurface::PaletteColor(int Index) {
    static const int kRgb[kPaletteCount][3] = {
        {0, 0, 0},     {255, 255, 255}, {128, 128, 128}, {192, 192, 192}, {128, 0, 0},   {255, 0, 0},
        {128, 128, 0}, {255, 255, 0},   {0, 128, 0},     {0, 255, 0},     {0, 128, 128}, {0, 255, 255},
        {0, 0, 128},   {0, 0, 255},     {128, 0, 128},   {255, 0, 255},   {64, 64, 0},   {255, 255, 192},
        {0, 64, 0},    {128, 255, 128}, {128, 128, 255}, {192, 255, 255}, {64, 0, 64},   {255, 128, 255},
        {128, 64, 0},  {255, 128, 0}};
    if (Index < 0 || Index >= kPaletteCount) return Qt::black;
    return QColor(kRgb[Index][0], kRgb[Index][1], kRgb[Index][2]);
}

QColor EditingSurface::ForeColor() const {
    return lblForeColor->color();
}

QColor EditingSurface::FillColor() const {
    return lblFillColor->color();
}

// Left button alone: fore colour; right button alone: fill colour; anything else nothing.
void EditingSurface::lblColor_MouseDown(int Index, int Button) {
    if (Button == 1) {
        FinishShape();
        lblForeColor->setColor(PaletteColor(Index));
        FinishShape();
    } else if (Button == 2) {
        lblFillColor->setColor(PaletteColor(Index));
    }
}

// The colour dialog, through the question service; Cancel gives nothing.
std::optional<QColor> EditingSurface::AskColor(QWidget* parent, const QColor& current) {
    QColorDialog dialog(current, parent);
    dialog.setObjectName("cdlColor");
    if (QuestionService::instance().execDialog(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.currentColor();
}

void EditingSurface::lblForeColor_DblClick() {
    const auto c = AskColor(this, ForeColor());
    if (!c) return;
    FinishShape();
    lblForeColor->setColor(*c);
    FinishShape();
}

void EditingSurface::lblFillColor_DblClick() {
    if (const auto c = AskColor(this, FillColor())) lblFillColor->setColor(*c);
}

void EditingSurface::mnuBS_Click(int Index) {
    for (QAction* a : mnuBS) a->setChecked(false);
    mBorderStyle = Index;
    mnuBS[Index]->setChecked(true);
}

void EditingSurface::mnuFS_Click(int Index) {
    for (QAction* a : mnuFS) a->setChecked(false);
    mFillStyle = Index;
    mnuFS[Index]->setChecked(true);
}
