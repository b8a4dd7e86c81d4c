// The main window's controls and menus as designed, and the wiring of their events to the
// window's handlers.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "controls/ucProgress.h"
#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"

namespace {

// The parent owns the new button and deletes it. With the default empty tip no tool tip is set.
CandyButton* Button(QWidget* parent, const char* name, const QString& caption,
                    const QString& tip = QString()) {
    auto* b = new CandyButton(parent, QString::fromLatin1(name));
    b->setCaption(caption);
    if (!tip.isEmpty()) b->setToolTip(tip);
    return b;
}

// Callers may drop the returned pointer, as the fixed captions do: the parent keeps the label
// alive and the object name still finds it.
VbLabel* Label(QWidget* parent, const char* name, const QString& caption) {
    return new VbLabel(caption, parent, QString::fromLatin1(name));
}

// Visibility is set explicitly in both cases. A box made with false stays hidden when its parent
// is shown, until something shows the box itself; one made with true appears as soon as its
// parents are on screen.
PictureBox* Box(QWidget* parent, const char* name, bool visible = true) {
    auto* p = new PictureBox(parent, QString::fromLatin1(name));
    p->setVisible(visible);
    return p;
}

// Returns the pointer with its own type, so a control can be created, named and stored in its
// member in one expression.
template <typename T>
T* Named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// An empty key means no shortcut; callers pass {} when they need to reach the last argument. A
// hidden item is still a full QAction that can be connected and shown later.
QAction* Item(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = QKeySequence(),
              bool visible = true) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    a->setVisible(visible);
    return a;
}

// The menu and the action that stands for it in the bar are two objects, and both get the name, so
// a search by name finds either type. Hiding the menu's title is done on the action.
QMenu* TopMenu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

// Names the menu and its action alike, as TopMenu does, but hangs the menu under another menu.
QMenu* SubMenu(QMenu* parent, const char* name, const QString& caption) {
    QMenu* m = parent->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

// A separator is an action too; the name lets it be found among the menu's actions.
void Separator(QMenu* menu, const char* name) {
    QAction* s = menu->addSeparator();
    s->setObjectName(QString::fromLatin1(name));
}

}  // namespace

// Creates the controls parent first and stores them in the window's members. connectEvents
// dereferences these pointers, so this has to run before it. The start values set here, such as
// checked boxes and the unit text, therefore reach no handler of the window: nothing is connected
// yet.
void frmVesk::buildControls() {
    setObjectName("frmVesk");
    setWindowTitle(QStringLiteral("Free Lumarind Brenn "));
    auto* central = new QWidget(this);
    central->setObjectName("frmVeskClient");
    setCentralWidget(central);
    // The design client area: 15240 x 9375 twips.
    resize(1016, 625);

    // Tool bar with the big command buttons.
    tbrMain = Named(new QToolBar(this), "tbrMain");
    tbrMain->setMovable(false);
    addToolBar(Qt::TopToolBarArea, tbrMain);
    Frame3 = Named(new QFrame(tbrMain), "Frame3");
    // 44 pixels are the 36 of a button plus 4 above and 4 below.
    Frame3->setFixedHeight(44);
    Image4 = Box(Frame3, "Image4");
    Image6 = Box(Frame3, "Image6");
    btnOpen = Button(Frame3, "btnOpen", "Open", "Open a picture");
    btnSave = Button(Frame3, "btnSave", "Save", "Save the picture");
    btnHide = Button(Frame3, "btnHide", "Batch");
    btnIconSave = Button(Frame3, "btnIconSave", "Icon");
    btnProperties = Button(Frame3, "btnProperties", "Properties", "Show images details");
    btnHelp = Button(Frame3, "btnHelp", "Help");
    // The buttons are 72 wide with a 4 pixel gap, so x runs 4, 80, 156, 232 and leaves the loop at
    // 308. Properties starts there and is 80 wide, which puts Help at 308 + 84 = 392.
    int x = 4;
    for (CandyButton* b : {btnOpen, btnSave, btnHide, btnIconSave}) {
        b->setGeometry(x, 4, 72, 36);
        x += 76;
    }
    btnProperties->setGeometry(x, 4, 80, 36);
    btnHelp->setGeometry(x + 84, 4, 60, 36);
    tbrMain->addWidget(Frame3);

    // Status bar: three panels; the second carries the strip's progress.
    sbrMain = Named(new QStatusBar(this), "sbrMain");
    setStatusBar(sbrMain);
    for (int i = 0; i < 3; ++i) {
        sbrPanels[i] = new QLabel(sbrMain);
        // The names count from 1 while the array counts from 0, so sbrPanels[1] is sbrMainPanel2.
        sbrPanels[i]->setObjectName(QStringLiteral("sbrMainPanel%1").arg(i + 1));
        // Stretch 1 gives the middle panel the space the others leave; the outer two keep the size
        // of their content.
        sbrMain->addWidget(sbrPanels[i], i == 1 ? 1 : 0);
    }
    // A long path in the second panel never widens the bar past the window's right edge.
    sbrPanels[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With the Ignored policy the layout sizes this panel without regard to its text, so the text
    // has to be fitted again whenever the panel's size changes. The argument 2 is the number in
    // the panel's name, not its array index.
    onEvent(sbrPanels[1], [this](QEvent* e) {
        if (e->type() == QEvent::Resize) elidePanelText(2);
        return false;
    });
    picProgress = Box(sbrMain, "picProgress", false);
    // Visible in its own right, but it stays off screen for as long as picProgress is hidden.
    picProgressSlide = Box(picProgress, "picProgressSlide");
    Progress = Named(new ucProgress(central), "Progress");

    // Side panels.
    TabStrip1 = Named(new QTabBar(central), "TabStrip1");
    // The order of the two tabs matters: frmVeskServices::SelectStatsTab picks Stats by index 1.
    TabStrip1->addTab("Images");
    TabStrip1->setTabToolTip(0, "Shows list of images to choose from");
    TabStrip1->setTabData(0, "images");
    TabStrip1->addTab("Stats");
    TabStrip1->setTabToolTip(1, "Show original and optimized image statistics");
    TabStrip1->setTabData(1, "stats");
    TabStrip1->setGeometry(0, 0, 105, 24);

    btnOpenFolder =
        Button(central, "btnOpenFolder", "Open Folder", "Show the pictures of a folder in the strip");
    btnOpenFolder->setGeometry(0, 25, 105, 28);
    picFrame = Box(central, "picFrame");
    picFrame->setGeometry(0, 25, 105, 505);
    picSlide = Box(picFrame, "picSlide");
    picSlide->setGeometry(0, 0, 91, 505);
    vsbSlide = Named(new QScrollBar(Qt::Vertical, picFrame), "vsbSlide");
    // The scroll bar fills what the slide leaves of the frame: 91 + 14 = 105 pixels.
    vsbSlide->setGeometry(91, 0, 14, 505);
    // The first thumbnail of the strip, element 0 of optThumb. It gets no Tag here, and the batch
    // code's StripNames skips thumbnails whose Tag is empty, so this one does not count as a
    // picture until a name is set on it.
    auto* thumb0 = Named(new QToolButton(picSlide), "optThumb");
    thumb0->setProperty("Index", 0);
    thumb0->setCheckable(true);
    // Auto-exclusion works among buttons with the same parent, so further thumbnails must also be
    // children of picSlide for one selection to clear the other.
    thumb0->setAutoExclusive(true);
    thumb0->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    thumb0->setGeometry(5, 5, 80, 96);
    optThumb.push_back(thumb0);
    picLoad = Box(central, "picLoad", false);
    picLoad->resize(80, 80);
    picThumb = Box(central, "picThumb", false);
    picThumb->resize(64, 64);
    // This list's path is the strip's folder: frmVeskServices::listFolder sets it and the batch
    // runs read it back.
    filHidden = new FileListBox(central, "filHidden");
    filHidden->setPattern("*.bmp;*.dib;*.rle;*.gif;*.jpg;*.wmf;*.emf;*.ico;*.cur;*.jpeg");
    lstsearch = new FileListBox(central, "lstsearch");
    // The pattern differs from filHidden's: PNG and TIF files are listed, while metafiles, icons,
    // cursors, DIB and RLE files are not.
    lstsearch->setPattern("*.jpg;*.png;*.bmp;*.gif;*.jpeg;*.tif");

    frameStats = Named(new QGroupBox(central), "frameStats");
    Label(frameStats, "lblOrigCaption", "Orig:");
    lblOriginalSize = Label(frameStats, "lblOriginalSize", "0");
    Label(frameStats, "lblOrigKb", "kb");
    Label(frameStats, "lblNewCaption", "New:");
    lblOptimizedSize = Label(frameStats, "lblOptimizedSize", "0");
    Label(frameStats, "lblNewKb", "kb");
    TabStrip2 = Named(new QTabBar(frameStats), "TabStrip2");
    // Original must stay index 0 and New index 1, because frmVeskServices::SelectNewTab selects by
    // number.
    TabStrip2->addTab("Original");
    TabStrip2->setTabToolTip(0, "Original image time for download");
    TabStrip2->addTab("New");
    TabStrip2->setTabToolTip(1, "New optimized image download time");
    frameOriginal = Named(new QGroupBox("Original Image", frameStats), "frameOriginal");
    frameOptimized = Named(new QGroupBox("Optimized Picture", frameStats), "frameOptimized");
    // Builds one statistics frame of five rows. The targets are addresses of the window's label
    // members, so the lambda fills the members themselves. Captions, targets and names are matched
    // by position: row 2 of the first call shows "ADSL:", is named lblOrigADSL and lands in the
    // member lblOrigADSL. A new order must be applied to all three lists.
    const auto timeRows = [](QGroupBox* frame, const QStringList& captions, std::array<VbLabel**, 5> targets,
                             const std::array<const char*, 5>& names, const QString& note) {
        Label(frame, "lblTimeNote", note);
        for (int i = 0; i < 5; ++i) {
            // The five captions of a frame share this name, so a search by name cannot tell them
            // apart; only the value labels have names of their own.
            Label(frame, "lblTimeCaption", captions[i]);
            *targets[i] = Label(frame, names[i], "0");
        }
    };
    timeRows(frameOriginal, {"Modem:", "Broadband:", "ADSL:", "ISDN:", "T1 line:"},
             {&lblOrigModem, &lblOrigBroadband, &lblOrigADSL, &lblOrigISDN, &lblOrigT1},
             {"lblOrigModem", "lblOrigBroadband", "lblOrigADSL", "lblOrigISDN", "lblOrigT1"}, "(seconds)");
    // The same five rows in the same order as above, bound to the members for the new picture.
    timeRows(frameOptimized, {"56k modem:", "Broadband: ", "ADSL:", "ISDN:", "T1 line:"},
             {&lblModem, &lblBroadband, &lblADSL, &lblISDN, &lblT1},
             {"lblModem", "lblBroadband", "lblADSL", "lblISDN", "lblT1"}, "Time format: (seconds)");
    imgAutoAnalyzer = Box(frameStats, "imgAutoAnalyzer");
    btnAnalyze = Button(frameStats, "btnAnalyze", "Analyze", "Analyze the image download speed");
    // The image and label that also analyze would only repeat the button's caption under it.
    Image21 = Box(frameStats, "Image21", false);
    Label72 = Label(frameStats, "Label72", "Analyze");
    Label72->hide();
    imgskinStats = Box(frameStats, "imgskinStats");
    // The controls of this panel are given no geometry above, and the call comes once they exist.
    layoutStatsPanel();
    for (int i = 0; i < 4; ++i) {
        // The four boxes share one object name; the Index property, 0 to 3, and the place in
        // imgSkins tell them apart.
        PictureBox* skin = Box(central, "imgSkins", false);
        skin->setProperty("Index", i);
        imgSkins.push_back(skin);
    }

    // Controls frame: save type, unit, sizes and the quick-size presets.
    FrmControls = Named(new QFrame(central), "FrmControls");
    // The frame starts at the right edge of the 105 pixel side strip and takes the rest of the
    // window's width: 105 + 911 = 1016.
    FrmControls->setGeometry(105, 0, 911, 150);
    Image19 = Box(FrmControls, "Image19");
    Image19->setGeometry(0, 0, 10, 150);
    imgFrmCtlDropDown = Box(FrmControls, "imgFrmCtlDropDown");
    imgFrmCtlDropDown->setGeometry(0, 140, 10, 10);
    auto* typeCaption = Label(FrmControls, "lblFileType", "Save as:");
    typeCaption->setGeometry(14, 6, 60, 20);
    cboFileType = Named(new QComboBox(FrmControls), "cboFileType");
    // Because the box is editable, its current text, which the savers read through FileTypeText,
    // can be something typed and not a row of the list.
    cboFileType->setEditable(true);
    cboFileType->setGeometry(76, 4, 110, 24);
    Label(FrmControls, "lblScaleCaption", "Scale:")->setGeometry(14, 34, 60, 20);
    cboScale = Named(new QComboBox(FrmControls), "cboScale");
    cboScale->setEditable(true);
    // Typing a unit and pressing Enter must not add a row, since frmVeskMakeItFitHost::ScaleItems
    // passes the rows of this list on as the units to choose from.
    cboScale->setInsertPolicy(QComboBox::NoInsert);
    cboScale->setToolTip("Choose a scale");
    cboScale->setGeometry(76, 32, 110, 24);
    // Sets the text alone; the list has no rows at this point, so there is nothing to select.
    cboScale->setEditText("Inches");
    Label(FrmControls, "lblOriginalCaption", "Original Size:")->setGeometry(14, 62, 90, 20);
    txtWidth = Named(new QLineEdit(FrmControls), "txtWidth");
    txtWidth->setGeometry(106, 60, 60, 22);
    txtHeight = Named(new QLineEdit(FrmControls), "txtHeight");
    txtHeight->setGeometry(170, 60, 60, 22);
    Label(FrmControls, "lblNewSizeCaption", "New Size:")->setGeometry(14, 88, 90, 20);
    // Despite the prefix this is an input field: the user types the new width here, and
    // eventFilter checks the keys.
    lblNewWidth = Named(new QLineEdit(FrmControls), "lblNewWidth");
    lblNewWidth->setToolTip("Set image width then click 'Resize image' button");
    lblNewWidth->setGeometry(106, 86, 60, 22);
    lblNewHeight = Named(new QLineEdit(FrmControls), "lblNewHeight");
    lblNewHeight->setToolTip("Set image height then click 'Resize image' button");
    lblNewHeight->setGeometry(170, 86, 60, 22);
    chkForceSize = Named(new QCheckBox("Force resize", FrmControls), "chkForceSize");
    chkForceSize->setToolTip("Force the image to resize if it is smaller than new size");
    // Set before connectEvents runs, so chkForceSize_Click is not called for this start value. The
    // same holds for the two check boxes below.
    chkForceSize->setChecked(true);
    chkForceSize->setGeometry(240, 4, 130, 22);
    chkSmartSize = Named(new QCheckBox("Use  Smart Size", FrmControls), "chkSmartSize");
    chkSmartSize->setToolTip("Keep current aspect ratio");
    chkSmartSize->setChecked(true);
    chkSmartSize->setGeometry(240, 28, 130, 22);
    imgShowHideSolidColors = Box(FrmControls, "imgShowHideSolidColors");
    imgShowHideSolidColors->setGeometry(372, 30, 16, 16);
    // The box carries no text of its own; its caption is the separate label to the right of it.
    chkBestfit = Named(new QCheckBox(FrmControls), "chkBestfit");
    chkBestfit->setToolTip("Set best height and width for image");
    chkBestfit->setChecked(true);
    chkBestfit->setGeometry(240, 52, 20, 22);
    Label(FrmControls, "lblBestFit", "Best Fit")->setGeometry(262, 52, 100, 22);
    btnUpdate = Button(FrmControls, "btnUpdate", "Resize image", "Click to resize image to new size");
    btnUpdate->setGeometry(240, 84, 110, 26);
    Image9 = Box(FrmControls, "Image9");
    Image9->setGeometry(240, 116, 16, 16);
    Label62 = Label(FrmControls, "Label62", "Update");
    Label62->setGeometry(260, 116, 60, 16);
    Label34 = Label(FrmControls, "Label34", "Quick Size:");
    Label34->setGeometry(400, 4, 80, 20);
    // A picture box showing a plus sign, not a button; its Click signal is wired like a button's.
    btnQuickAdd = Box(FrmControls, "btnQuickAdd");
    btnQuickAdd->setToolTip("Add as Quick Size");
    btnQuickAdd->setText("+");
    btnQuickAdd->setGeometry(484, 4, 20, 20);
    // A four column tree that serves as a flat table. The columns follow the arguments of
    // SetQuickSizeRow: key, width, height and unit.
    cboQuickSize = Named(new QTreeWidget(FrmControls), "cboQuickSize");
    cboQuickSize->setColumnCount(4);
    cboQuickSize->setHeaderLabels({"Quick Sizes:", "Width:", "Height:", "Scale:"});
    cboQuickSize->setRootIsDecorated(false);
    cboQuickSize->setSelectionMode(QAbstractItemView::SingleSelection);
    cboQuickSize->setToolTip("Right click to save as new Preset Size");
    cboQuickSize->setGeometry(400, 26, 420, 120);
    // Each column as wide as its longest text, so no preset name is cut.
    cboQuickSize->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every row is one line of plain text: the list need not measure a row again when its
    // figures change, which each open and resize does.
    cboQuickSize->setUniformRowHeights(true);
    CandyButton2 = Button(FrmControls, "CandyButton2", "Undo", "Undo last change.");
    CandyButton2->setGeometry(830, 26, 70, 26);

    // Picture views, preview panel and hidden picture boxes.
    Canvas = Named(new ucCanvas(central), "Canvas");
    // A second canvas that starts hidden. The progress signals are connected for Canvas alone.
    Canvas2 = Named(new ucCanvas(central), "Canvas2");
    Canvas2->hide();
    // The preview controls are nested: picSize holds picBaseSize, which holds Image2, the mat, the
    // frame and the drag handle. While picSize is hidden none of them is on screen, whatever their
    // own state.
    picSize = Box(central, "picSize", false);
    // Its size is the area pictures are fitted to by Reset_Image, and the batch code falls back on
    // it as target size when the size fields hold no usable number.
    picBaseSize = Box(picSize, "picBaseSize");
    HScroll1 = Named(new QScrollBar(Qt::Horizontal, central), "HScroll1");
    HScroll1->hide();
    VScroll1 = Named(new QScrollBar(Qt::Vertical, central), "VScroll1");
    VScroll1->hide();
    imgBackMat = Box(picBaseSize, "imgBackMat", false);
    Image2 = Box(picBaseSize, "Image2", false);
    // With stretching on, the picture follows the size of the control, which is what a resize by
    // dragging needs.
    Image2->SetStretch(true);
    // Shape1 and Image3 belong together: the outline and the 10 by 10 pixel handle whose mouse
    // signals drive the resize. HideResizeHandles hides both.
    Shape1 = Named(new QFrame(picBaseSize), "Shape1");
    Shape1->setFrameShape(QFrame::Box);
    Shape1->hide();
    Image3 = Box(picBaseSize, "Image3", false);
    Image3->resize(10, 10);
    // These boxes start hidden and serve as picture stores. The savers read picOriginal, write
    // picHidden and get Picture1 by reference; Make It Fit falls back on picOriginal when the
    // untouched copy cannot be loaded.
    picOriginal = Box(central, "picOriginal", false);
    picHidden = Box(central, "picHidden", false);
    picFadeIn = Box(central, "picFadeIn", false);
    Picture1 = Box(central, "Picture1", false);
    Image5 = Box(central, "Image5", false);

    // Zoom controls.
    cbQuick = Named(new QComboBox(central), "cbQuick");
    cbQuick->setEditable(true);
    btnFit = Button(central, "btnFit", "Fit");
    btnZoomOut = Button(central, "btnZoomOut", "-");
    btnZoomQuick = Button(central, "btnZoomQuick", "+", "Zoom in.");
    // Copy, Disc Slideshow and Batch Email sit with them, each as wide as its caption.
    CandyButton1 = Button(central, "CandyButton1", "Copy", "Copy to clipboard");
    btnCDSlideShow = Button(central, "btnCDSlideShow", "Disc Slideshow", "Create CD/DVD slideshow");
    btnMultiEmail = Button(central, "btnMultiEmail", "Batch Email", "Batch email images");
    // The width is the measured caption plus 12 pixels, so a caption 60 pixels wide gives a button
    // of 72. The caption has to be set before this.
    for (CandyButton* b : {CandyButton1, btnCDSlideShow, btnMultiEmail})
        b->setFixedSize(b->fontMetrics().horizontalAdvance(b->Caption()) + 12, 22);
    // They sit at the right end of the status bar, clear of the side panels.
    cbQuick->setFixedSize(100, 22);
    // Fit needs 36 pixels for its word; the minus and plus buttons make do with 24.
    for (CandyButton* b : {btnFit, btnZoomOut, btnZoomQuick}) b->setFixedSize(b == btnFit ? 36 : 24, 22);
    // The element type is spelled out because the list mixes buttons with a combo box and could
    // not be deduced. The status bar becomes the parent of these widgets in place of the central
    // one and lines them up from left to right in this order.
    for (QWidget* w : std::initializer_list<QWidget*>{CandyButton1, btnCDSlideShow, btnMultiEmail, cbQuick,
                                                      btnFit, btnZoomOut, btnZoomQuick})
        sbrMain->addPermanentWidget(w);

    // Filter & Effects Sidebar. The two quick filters apply at once and carry their tool tips
    // as captions, so that they are told apart from the Sharpen and Soften filter windows.
    frmQuickEditor = Named(new QFrame(central), "frmQuickEditor");
    frmQuickEditor->setFrameShape(QFrame::StyledPanel);
    btnQBHide = Button(frmQuickEditor, "btnQBHide", "x");
    btnSharpenQuick = Button(frmQuickEditor, "btnSharpenQuick", "Quick Sharpen", "Quick Sharpen");
    btnSoftenQuick = Button(frmQuickEditor, "btnSoftenQuick", "Quick Soften", "Quick Soften");
    btnAutoCorrect = Button(frmQuickEditor, "btnAutoCorrect", "Auto Correct");
    btnImageEditor = Button(frmQuickEditor, "btnImageEditor", "Filters", "Open more filters...");
    btnContrast = Button(frmQuickEditor, "btnContrast", "Brighten", "Brighten the image");
    btnContras2 = Button(frmQuickEditor, "btnContras2", "Contrast", "Adjust image contrast");
    btnBrighten2 = Button(frmQuickEditor, "btnBrighten2", "Colors", "Adjust colors in image");
    btnSharpen = Button(frmQuickEditor, "btnSharpen", "Sharpen", "Sharpen image");
    btnSoften = Button(frmQuickEditor, "btnSoften", "Soften", "Soften image");
    btnRotateLeft = Button(frmQuickEditor, "btnRotateLeft", "Left");
    btnRotateRight = Button(frmQuickEditor, "btnRotateRight", "Right");
    layoutSidebar(1);

    // Navigator Bar (201 x 25 pixels).
    frmimagesnext = Named(new QFrame(central), "frmimagesnext");
    frmimagesnext->setFrameShape(QFrame::StyledPanel);
    // The width is made up of 2 + 96 for Previous, a gap of 5, 96 for Next and 2 at the end: 201
    // pixels. The height is 21 plus 2 above and below.
    frmimagesnext->resize(201, 25);
    btnPrevious = Button(frmimagesnext, "btnPrevious", "Previous");
    btnPrevious->setGeometry(2, 2, 96, 21);
    // Hidden explicitly, so showing the bar does not bring the button up; it needs its own show.
    // The same goes for btnNext.
    btnPrevious->hide();
    btnNext = Button(frmimagesnext, "btnNext", "Next");
    btnNext->setGeometry(103, 2, 96, 21);
    btnNext->hide();

    Timer1 = Named(new QTimer(this), "Timer1");
    // The interval is in milliseconds, one second. The timer is set up here but not started.
    Timer1->setInterval(1000);
}

// Creates the actions and stores them in the window's members, which connectEvents then wires to
// handlers, so this must run before it. Items passed false are created hidden, yet they stay valid
// objects that can be enabled, connected or shown.
void frmVesk::buildMenus() {
    QMenuBar* bar = menuBar();
    mnuFile = TopMenu(bar, "mnuFile", "&File");
    // The empty braces stand for no shortcut and are there only to reach the visibility argument.
    mnuNewPic = Item(mnuFile, "mnuNewPic", "New Picture", {}, false);
    mnuOpenFile2 = Item(mnuFile, "mnuOpenFile2", "&Open Picture", QKeySequence("Ctrl+O"));
    mnuOpenFolder = Item(mnuFile, "mnuOpenFolder", "Open &Folder...");
    mnuexport = Item(mnuFile, "mnuexport", "&Save...", QKeySequence("Ctrl+S"));
    mnuConvertJPEG = Item(mnuFile, "mnuConvertJPEG", "Convert to JPEG", {}, false);
    mnuConvertGif = Item(mnuFile, "mnuConvertGif", "Convert to GIF", {}, false);
    mnuConvertTiff = Item(mnuFile, "mnuConvertTiff", "Convert to TIFF", {}, false);
    ConvertBMP = Item(mnuFile, "ConvertBMP", "Convert to BMP", {}, false);
    ConvertPNG = Item(mnuFile, "ConvertPNG", "Convert to PNG", {}, false);
    mnuClose = Item(mnuFile, "mnuClose", "&Close", {}, false);
    mnuExit = Item(mnuFile, "mnuExit", "E&xit");

    mnuEdit = TopMenu(bar, "mnuEdit", "&Edit");
    mnuUndo = Item(mnuEdit, "mnuUndo", "&Undo", QKeySequence("Ctrl+U"));
    // Starts disabled: there is no change to undo before a picture has been edited.
    mnuUndo->setEnabled(false);
    mnuRedo = Item(mnuEdit, "mnuRedo", "&Redo", QKeySequence("Ctrl+Z"), false);
    mnuRedo->setEnabled(false);
    MnuCorvelEditor = Item(mnuEdit, "MnuCorvelEditor", "Edit in Lumarind Editor", {}, false);
    mnuCopy = Item(mnuEdit, "mnuCopy", "&Copy to clipboard", QKeySequence("Ctrl+C"));
    mnuPaste = Item(mnuEdit, "mnuPaste", "&Paste", {}, false);
    mnuCrop = Item(mnuEdit, "mnuCrop", "C&rop", QKeySequence("F2"));

    mnuView = TopMenu(bar, "mnuView", "&View");
    mnuZoomIn = Item(mnuView, "mnuZoomIn", "Zoom &in", QKeySequence("F3"));
    mnuZoomOut = Item(mnuView, "mnuZoomOut", "Zoom &out", QKeySequence("F4"));
    mnuNext = Item(mnuView, "mnuNext", "Next Image", QKeySequence("F11"));
    mnuPrevious = Item(mnuView, "mnuPrevious", "Previous Image", QKeySequence("F12"));
    mnuFit = Item(mnuView, "mnuFit", "Fit mode");
    // The doubled ampersand shows as one; a single one would mark the next character as the menu
    // key.
    mnuFilterSidebar = Item(mnuView, "mnuFilterSidebar", "Filter && Effects Sidebar");
    mnuNavigator = Item(mnuView, "mnuNavigator", "Navigator Bar");
    // Qt flips the check mark itself when one of these items is triggered. The Fit button and the
    // sidebar's close button call the same handlers without triggering the item, so a handler
    // cannot assume that the mark has already changed.
    for (QAction* a : {mnuFit, mnuFilterSidebar, mnuNavigator}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    mnuProp = Item(mnuView, "mnuProp", "Image &Properites...", QKeySequence("F5"));

    mnuemailmain = TopMenu(bar, "mnuemailmain", "&Share images");
    mnuEmail = Item(mnuemailmain, "mnuEmail", "&Email  Picture", QKeySequence("F6"));
    mnuMultiplePictures =
        Item(mnuemailmain, "mnuMultiplePictures", "Emaii &Multiple Pictures", QKeySequence("F7"), false);
    mnuWebSlideShow = Item(mnuemailmain, "mnuWebSlideShow", "Create &Web Slideshow", {}, false);
    mnuDiscslideshow = Item(mnuemailmain, "mnuDiscslideshow", "Create &Disc Slideshow", {}, false);

    // Two whole menus that the design keeps hidden; their items carry no live shortcut.
    mnuAdjust = TopMenu(bar, "mnuAdjust", "&Adjust");
    mnuBrightness = Item(mnuAdjust, "mnuBrightness", "&Brightness...", QKeySequence("Ctrl+B"));
    mnuContrast = Item(mnuAdjust, "mnuContrast", "&Contrast...", QKeySequence("Ctrl+R"));
    mnuSaturation = Item(mnuAdjust, "mnuSaturation", "&Saturation...", QKeySequence("Ctrl+K"));
    // Separators are named too, but no member is kept for them.
    Separator(mnuAdjust, "mnu4");
    mnuFilterBrowser = Item(mnuAdjust, "mnuFilterBrowser", "&Filter Browser...", QKeySequence("F8"));
    // Hiding the action removes the title from the bar; the menu and its items stay alive, so the
    // pointers stored above remain valid.
    mnuAdjust->menuAction()->setVisible(false);

    mnuFilter = TopMenu(bar, "mnuFilter", "&Optimize");
    // A submenu of the hidden Optimize menu, so it is out of reach from the bar as long as its
    // parent is.
    mnuColor = SubMenu(mnuFilter, "mnuColor", "&Color");
    mnuGreys = Item(mnuColor, "mnuGreys", "&Greys");
    mnuNegative = Item(mnuColor, "mnuNegative", "&Negative");
    mnuSepia = Item(mnuColor, "mnuSepia", "&Sepia");
    Separator(mnuColor, "mnuS");
    mnuColorize = Item(mnuColor, "mnuColorize", "&Colorize...");
    mnuReplaceHS = Item(mnuColor, "mnuReplaceHS", "Replace &HS...");
    mnuReplaceL = Item(mnuColor, "mnuReplaceL", "Replace &L...");
    mnuReplace = Item(mnuColor, "mnuReplace", "&Shift...");
    mnuDefinition = SubMenu(mnuFilter, "mnuDefinition", "&Definition");
    mnuBlur = Item(mnuDefinition, "mnuBlur", "&Blur");
    mnuSoften = Item(mnuDefinition, "mnuSoften", "S&often");
    mnuSharpen = Item(mnuDefinition, "mnuSharpen", "S&harpen");
    Separator(mnuDefinition, "mnu2");
    mnuDiffuse = Item(mnuDefinition, "mnuDiffuse", "D&iffuse");
    Separator(mnuDefinition, "mnu3");
    mnuDespeckle = Item(mnuDefinition, "mnuDespeckle", "Des&peckle");
    mnuDespeckleMore = Item(mnuDefinition, "mnuDespeckleMore", "Despeckle &more");
    mnuEdges = SubMenu(mnuFilter, "mnuEdges", "&Edges");
    mnuContour = Item(mnuEdges, "mnuContour", "&Contour");
    mnuOutline = Item(mnuEdges, "mnuOutline", "&Outline");
    mnuRelieve = Item(mnuEdges, "mnuRelieve", "&Relieve");
    mnuSpecial = SubMenu(mnuFilter, "mnuSpecial", "&Special");
    mnuNoise = Item(mnuSpecial, "mnuNoise", "&Noise");
    MnuScan = Item(mnuSpecial, "MnuScan", "&Scan Lines");
    mnuDilate = Item(mnuSpecial, "mnuDilate", "&Dilate");
    mnuErode = Item(mnuSpecial, "mnuErode", "&Erode");
    // None of the items below this menu has a shortcut, so the change of shortcut context that
    // follows concerns Adjust alone.
    mnuFilter->menuAction()->setVisible(false);
    // By default a shortcut works anywhere in the window. This context ties it to focus in the
    // widget that holds the action, here the hidden menu, so that Ctrl+B or F8 does not start a
    // command the user cannot see.
    for (QAction* a : mnuAdjust->actions()) a->setShortcutContext(Qt::WidgetShortcut);

    mnutools = TopMenu(bar, "mnutools", "&Tools");
    mnuPicEdit = Item(mnutools, "mnuPicEdit", "&Lumarind Image Editor", {}, false);
    // Unlike its neighbours this item has no handler of its own; connectEvents sends it through
    // ToolBar_ButtonClick.
    mnuquickopt = Item(mnutools, "mnuquickopt", "&Batch optimize images - Convert - Resize - Optimize.",
                       QKeySequence("F9"));
    mnucsmgr = Item(mnutools, "mnucsmgr", "&Preset Size Manager...", {}, false);

    mnuHelp = TopMenu(bar, "mnuHelp", "&Help");
    mnuhelpshow = Item(mnuHelp, "mnuhelpshow", "Show &Help", QKeySequence("Ctrl+H"));
    mnuGettingStarted = Item(mnuHelp, "mnuGettingStarted", "&Getting Started", {}, false);
    mnuTechSupp = Item(mnuHelp, "mnuTechSupp", "Free Technical Support", {}, false);
    mnuTechSupp->setEnabled(false);
    mnuWeb = Item(mnuHelp, "mnuWeb", "Lumarind 5 Online...");
    mnuHalvicksvcs = Item(mnuHelp, "mnuHalvicksvcs", "Halvick Dare Online...");
    mnuAbout = Item(mnuHelp, "mnuAbout", "&About", QKeySequence("Ctrl+A"));
}

// Wires controls and menu items to the window's handlers. It dereferences what buildControls and
// buildMenus create, so both have to come first. It must also run just once: each further run
// would add a second set of connections, and one click would call its handler twice.
void frmVesk::connectEvents() {
    // For handlers without parameters; arguments of the signal are dropped. The window is passed
    // as context object, so Qt removes the connection when the window is destroyed. Handlers that
    // need a value are connected directly instead.
    const auto on = [this](auto* sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, handler] { (this->*handler)(); });
    };

    // Progress of the process's one filter and dither object, and of the canvas.
    DIBFilter.Progress.connect([this](int32_t v) { DIBFilter_Progress(v); });
    DIBFilter.ProgressEnd.connect([this] { DIBFilter_ProgressEnd(); });
    DIBDither.Progress.connect([this](int32_t v) { DIBDither_Progress(v); });
    DIBDither.ProgressEnd.connect([this] { DIBDither_ProgressEnd(); });
    connect(Canvas, &ucCanvas::DIBProgress, this, [this](int v) { Canvas_DIBProgress(v); });
    // The signal's counterpart above passes a value on to its handler and so cannot use the
    // helper.
    on(Canvas, &ucCanvas::DIBProgressEnd, &frmVesk::Canvas_DIBProgressEnd);

    // Size fields, units and presets.
    connect(cboQuickSize, &QTreeWidget::itemClicked, this, [this] { cboQuickSize_Click(); });
    // Two filters are needed because the list is a scroll area: key events arrive at the widget
    // itself, mouse presses at its viewport. eventFilter tells the two apart.
    cboQuickSize->installEventFilter(this);
    cboQuickSize->viewport()->installEventFilter(this);
    // Fires for typed text and for text set by code as well as for a choice from the list. Code
    // that must change the unit quietly blocks the combo box's signals, as
    // frmVeskMakeItFitHost::Command2_Click does.
    connect(cboScale, &QComboBox::currentTextChanged, this, [this] { cboScale_Change(); });
    // Fires only on a choice by the user, even of the row already current. Picking a different
    // unit therefore runs both handlers.
    connect(cboScale, &QComboBox::activated, this, [this] { cboScale_Click(); });
    // Also fires when code sets the text. Make It Fit raises gUpdatingSizeFields while it writes
    // both fields, so a handler can tell such a write from typing.
    connect(lblNewWidth, &QLineEdit::textChanged, this, [this] { lblNewWidth_Change(); });
    connect(lblNewHeight, &QLineEdit::textChanged, this, [this] { lblNewHeight_Change(); });
    // Lets eventFilter see a key before the field does, which is the only point where a character
    // can still be refused.
    lblNewWidth->installEventFilter(this);
    lblNewHeight->installEventFilter(this);
    // The toggled signal reports a changed state, whether the user or code changed it; setting the
    // state a box already has fires nothing.
    connect(chkForceSize, &QCheckBox::toggled, this, [this] { chkForceSize_Click(); });
    connect(chkSmartSize, &QCheckBox::toggled, this, [this] { chkSmartSize_Click(); });
    connect(chkBestfit, &QCheckBox::toggled, this, [this] { chkBestfit_Click(); });
    on(btnUpdate, &CandyButton::Click, &frmVesk::btnUpdate_Click);
    on(Image9, &PictureBox::Click, &frmVesk::Image9_Click);
    on(Label62, &VbLabel::Click, &frmVesk::Label62_Click);
    on(btnQuickAdd, &PictureBox::Click, &frmVesk::btnQuickAdd_Click);
    on(CandyButton2, &CandyButton::Click, &frmVesk::CandyButton2_Click);

    // Tool bar, side panels and statistics.
    on(btnOpen, &CandyButton::Click, &frmVesk::btnOpen_Click);
    // The menu's Open Folder item is wired to this same handler.
    on(btnOpenFolder, &CandyButton::Click, &frmVesk::btnOpenFolder_Click);
    on(btnSave, &CandyButton::Click, &frmVesk::btnSave_Click);
    on(btnHide, &CandyButton::Click, &frmVesk::btnHide_Click);
    on(btnIconSave, &CandyButton::Click, &frmVesk::btnIconSave_Click);
    on(btnProperties, &CandyButton::Click, &frmVesk::btnProperties_Click);
    on(CandyButton1, &CandyButton::Click, &frmVesk::CandyButton1_Click);
    on(btnCDSlideShow, &CandyButton::Click, &frmVesk::btnCDSlideShow_Click);
    on(btnMultiEmail, &CandyButton::Click, &frmVesk::btnMultiEmail_Click);
    // Not fired when the current tab is clicked again. Code that needs the handler in that case
    // calls it itself, as SelectStatsTab does.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });
    connect(TabStrip2, &QTabBar::currentChanged, this, [this] { TabStrip2_Click(); });
    on(btnAnalyze, &CandyButton::Click, &frmVesk::btnAnalyze_Click);
    // Analyze takes an argument, which the helper cannot pass, so this and the next connection use
    // a lambda of their own.
    connect(Label72, &VbLabel::Click, this, [this] { Analyze(true); });
    connect(Image21, &PictureBox::Click, this, [this] { Analyze(true); });
    on(imgAutoAnalyzer, &PictureBox::Click, &frmVesk::imgAutoAnalyzer_Click);
    // These four react to a new text in the label, not to a click.
    on(lblADSL, &VbLabel::Change, &frmVesk::lblADSL_Change);
    on(lblBroadband, &VbLabel::Change, &frmVesk::lblBroadband_Change);
    on(lblISDN, &VbLabel::Change, &frmVesk::lblISDN_Change);
    on(lblModem, &VbLabel::Change, &frmVesk::lblModem_Change);

    // View, quick filters, navigator.
    on(btnFit, &CandyButton::Click, &frmVesk::btnFit_Click);
    on(btnZoomOut, &CandyButton::Click, &frmVesk::btnZoomOut_Click);
    on(btnZoomQuick, &CandyButton::Click, &frmVesk::btnZoomQuick_Click);
    // Only a choice by the user runs the handler; code that writes the current zoom into the box
    // does not set off another zoom.
    connect(cbQuick, &QComboBox::activated, this, [this] { cbQuick_Click(); });
    // The close button of the sidebar shares the handler of its menu item.
    on(btnQBHide, &CandyButton::Click, &frmVesk::mnuFilterSidebar_Click);
    on(btnSharpenQuick, &CandyButton::Click, &frmVesk::btnSharpenQuick_Click);
    on(btnSoftenQuick, &CandyButton::Click, &frmVesk::btnSoftenQuick_Click);
    on(btnAutoCorrect, &CandyButton::Click, &frmVesk::btnAutoCorrect_Click);
    on(btnImageEditor, &CandyButton::Click, &frmVesk::btnImageEditor_Click);
    on(btnContrast, &CandyButton::Click, &frmVesk::btnContrast_Click);
    on(btnContras2, &CandyButton::Click, &frmVesk::btnContras2_Click);
    on(btnBrighten2, &CandyButton::Click, &frmVesk::btnBrighten2_Click);
    on(btnSharpen, &CandyButton::Click, &frmVesk::btnSharpen_Click);
    on(btnSoften, &CandyButton::Click, &frmVesk::btnSoften_Click);
    on(btnRotateLeft, &CandyButton::Click, &frmVesk::btnRotateLeft_Click);
    on(btnRotateRight, &CandyButton::Click, &frmVesk::btnRotateRight_Click);
    on(btnNext, &CandyButton::Click, &frmVesk::btnNext_Click);
    on(btnPrevious, &CandyButton::Click, &frmVesk::btnPrevious_Click);
    // Connected straight to the members, because the handlers take the arguments of the mouse
    // signals.
    connect(Image3, &PictureBox::MouseDown, this, &frmVesk::Image3_MouseDown);
    connect(Image3, &PictureBox::MouseMove, this, &frmVesk::Image3_MouseMove);
    connect(Image3, &PictureBox::MouseUp, this, &frmVesk::Image3_MouseUp);
    on(Image5, &PictureBox::Click, &frmVesk::Image5_Click);

    // Menus.
    const auto item = [this](QAction* a, void (frmVesk::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    item(mnuNewPic, &frmVesk::mnuNewPic_Click);
    item(mnuOpenFile2, &frmVesk::mnuOpenFile2_Click);
    // Several items below call a button's handler in this way, so a change to that handler affects
    // the button and the menu alike.
    item(mnuOpenFolder, &frmVesk::btnOpenFolder_Click);
    item(mnuexport, &frmVesk::mnuexport_Click);
    item(mnuClose, &frmVesk::mnuClose_Click);
    item(mnuExit, &frmVesk::mnuExit_Click);
    item(mnuUndo, &frmVesk::mnuUndo_Click);
    item(mnuRedo, &frmVesk::mnuRedo_Click);
    item(MnuCorvelEditor, &frmVesk::MnuCorvelEditor_Click);
    item(mnuCopy, &frmVesk::mnuCopy_Click);
    item(mnuPaste, &frmVesk::mnuPaste_Click);
    item(mnuCrop, &frmVesk::mnuCrop_Click);
    item(mnuZoomIn, &frmVesk::btnZoomQuick_Click);
    item(mnuZoomOut, &frmVesk::btnZoomOut_Click);
    item(mnuNext, &frmVesk::btnNext_Click);
    item(mnuFit, &frmVesk::btnFit_Click);
    item(mnuFilterSidebar, &frmVesk::mnuFilterSidebar_Click);
    item(mnuNavigator, &frmVesk::mnuNavigator_Click);
    item(mnuProp, &frmVesk::mnuProp_Click);
    item(mnuEmail, &frmVesk::mnuEmail_Click);
    item(mnuMultiplePictures, &frmVesk::mnuMultiplePictures_Click);
    item(mnuDiscslideshow, &frmVesk::mnuDiscslideshow_Click);
    item(mnuPicEdit, &frmVesk::mnuPicEdit_Click);
    item(mnucsmgr, &frmVesk::mnucsmgr_Click);
    item(mnuhelpshow, &frmVesk::mnuhelpshow_Click);
    item(mnuAbout, &frmVesk::mnuAbout_Click);
    // Passes a command key, which is why the helper for plain handlers does not fit.
    connect(mnuquickopt, &QAction::triggered, this, [this] { ToolBar_ButtonClick("btnCreate"); });
    installPopupMenus();
}

// Has two jobs: it lets the size fields refuse a typed character, and it reports key releases and
// mouse presses in the preset list. Only a refused character is swallowed by returning true; other
// events go on to the base class and then to their widget.
bool frmVesk::eventFilter(QObject* watched, QEvent* e) {
    if ((watched == lblNewWidth || watched == lblNewHeight) && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        // Only typed characters pass the filter; keys without text (arrows, Delete) are not
        // key presses of a character and go through untouched.
        int ascii = 0;
        // Backspace is tested first and passed as 8, whatever modifiers are held, so the handlers
        // get to decide on it like on a character.
        if (key->key() == Qt::Key_Backspace) {
            ascii = 8;
        } else if (!key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // The code of the typed character, so "7" becomes 55. With Ctrl or Alt held the value
            // stays 0 and the key passes unchecked, which keeps shortcuts such as Ctrl+V working;
            // pasted text is then seen by the change handlers only.
            ascii = key->text().at(0).unicode();
        }
        if (ascii != 0) {
            const bool keep =
                watched == lblNewWidth ? lblNewWidth_KeyPress(ascii) : lblNewHeight_KeyPress(ascii);
            // Returning true ends the event here, so the field keeps its text and textChanged does
            // not fire.
            if (!keep) return true;
        }
        return QMainWindow::eventFilter(watched, e);
    }
    // The release is used because the list moves its selection on the press; by now the new row is
    // current.
    if (watched == cboQuickSize && e->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(e);
        // The handler gets 38 for Up and 40 for Down. Other keys are reported too, with code 0.
        const int code = key->key() == Qt::Key_Up ? 38 : key->key() == Qt::Key_Down ? 40 : 0;
        cboQuickSize_KeyUp(code, VbShift(key->modifiers()));
    } else if (cboQuickSize && watched == cboQuickSize->viewport() && e->type() == QEvent::MouseButtonPress) {
        // The position is relative to the viewport, which starts below the column headers, and
        // fractions are cut off: 12.7 becomes 12. The filter runs before the list handles the
        // press, so the selection is still the one from before the click.
        const auto* m = static_cast<QMouseEvent*>(e);
        cboQuickSize_MouseDown(VbButton(m->button()), VbShift(m->modifiers()), int(m->position().x()),
                               int(m->position().y()));
    }
    // The list's events arrive here after being reported, so selecting and scrolling work as
    // usual.
    return QMainWindow::eventFilter(watched, e);
}
