#pragma once
// The program's own button: draws itself in one of five looks (Style 0 to 4) with a face
// colour per state, an optional icon and a caption, and changes its look when it is pressed,
// focused, hovered or latched (Checked). Styles 2 to 4 have a rounded window shape. Colours
// are 0x00BBGGRR values; system colour values take the palette's colour.
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "controls/PropertyBag.h"

class QShortcut;

class CandyButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(long ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(int Style READ Style WRITE setStyle)
    Q_PROPERTY(bool Checked READ Checked WRITE setChecked)
public:
    enum DrawState { StateNormal = 0, StatePressed = 1, StateFocused = 2, StateHover = 3, StateChecked = 4 };

    // `name` becomes the object name and the first caption, as a host names a new button.
    explicit CandyButton(QWidget* parent = nullptr, const QString& name = QStringLiteral("CandyButton"));

    bool DisplayHand() const { return displayHand_; }
    void setDisplayHand(bool v) { displayHand_ = v; }
    long ColorBright() const { return colorBright_; }
    void setColorBright(long c);
    long ColorButtonDown() const { return colorButtonDown_; }
    void setColorButtonDown(long c);
    long ColorButtonUp() const { return colorButtonUp_; }
    void setColorButtonUp(long c);
    long ColorButtonHover() const { return colorButtonHover_; }
    void setColorButtonHover(long c);
    long ForeColor() const { return foreColor_; }
    void setForeColor(long c);
    QPixmap Picture() const { return picture_; }
    void setPicture(const QPixmap& p);
    bool Checked() const { return checked_; }
    void setChecked(bool v);
    int Style() const { return style_; }
    using QWidget::setStyle;
    void setStyle(int v);
    int PictureAlignment() const { return pictureAlignment_; }
    void setPictureAlignment(int v);
    QString Caption() const { return caption_; }
    void setCaption(const QString& v);
    // The button that Esc clicks in its window (the dialog's Cancel).
    bool Cancel() const { return cancelKey_ != nullptr; }
    void setCancel(bool on);
    QFont Font() const { return font(); }
    void setButtonFont(const QFont& f);

    bool MouseOver() const { return mouseOver_; }
    bool HasFocus() const { return hasFocus_; }
    int CornerRadius() const { return cornerRadius_; }
    // The look of the last redraw, for tests and hosts that need to know it.
    int LastDrawState() const { return lastState_; }
    const QImage& DisplayedImage() const { return display_; }

    // Draws the whole button; with Checked the caller's state becomes 4.
    void DrawButton(int& State);
    void DrawIconWCaption(int State);
    void DrawXPToolbarButton(int State);
    // Mixes Color1 toward Color2 by Percent, which is clamped to 0..100 in the caller's variable.
    long BlendColors(long Color1, long Color2, long& Percent) const;
    void GetRGB(long& R, long& G, long& B, long Color) const;

    // Rounded-rectangle geometry shared by the window shape and the glossy faces.
    static bool InRoundRect(long X, long Y, long OX, long OY, long RW, long RH, long R);
    static bool InCornerCircle(long A, long B, long R);

    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

signals:
    void Status();
    void Click();
    void DblClick();
    void MouseEnter();
    void MouseLeave();
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void MouseDown(int Button, int Shift, float X, float Y);
    // A saved property changed (the name of the property).
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    long blend(long Color1, long Color2, long Percent) const { return BlendColors(Color1, Color2, Percent); }
    void redraw(int state) { DrawButton(state); }
    void SetButtonShape();
    void MakeRoundRegion(long W1, long H1, long R);
    void DrawXPButton(int State);
    void DrawGlassButton(int State, bool Glow);
    void PaintGlassFace(long X1, long Y1, long X2, long Y2, long Color, bool Glow);
    void DrawGelButton(int State);
    void PaintGelFace(long X1, long Y1, long X2, long Y2, long Color);

    void onMouseDown(int button, int shift, float x, float y);
    void onMouseUp(int button, int shift, float x, float y);
    void trackMove(int wParam, long x, long y);
    void trackLeave();

    // Drawing on the surface: lines leave out their end point, boxes include both corners.
    void line(long x1, long y1, long x2, long y2, QRgb c);
    void box(long x1, long y1, long x2, long y2, QRgb c);
    void point(long x, long y, QRgb c);
    void cutCornerBorder(QRgb P, QRgb D, QRgb E);
    QRgb parentBackColor(bool* ok) const;

    QString caption_;
    QPixmap picture_;
    int pictureAlignment_ = 0;
    int style_ = 0;
    bool checked_ = false;
    long colorButtonHover_ = 0xFFC090;
    long colorButtonUp_ = 0xE99950;
    long colorButtonDown_ = 0xE99950;
    long colorBright_ = 0xFFEDB0;
    long foreColor_ = 0;
    bool displayHand_ = false;
    bool mouseOver_ = false;
    bool hasFocus_ = false;
    bool trackLeave_ = true;
    bool leaveRequested_ = false;
    bool leftPressed_ = false;
    bool keyPressed_ = false;
    QShortcut* cancelKey_ = nullptr;
    int cornerRadius_ = 0;
    int lastState_ = 0;
    long textX_ = 0, textY_ = 0;
    QImage surface_;
    QImage display_;
};
