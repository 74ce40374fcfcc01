/*
 * Builds the main window and runs its life cycle: the output and style toolbars, the option row,
 * the folder tree, the splitter bar, the file grid and the status bar. The constructor creates the
 * controls, binds them into ListControls and ToolbarContext for the list and toolbar handlers,
 * wires the signals and sizes the window. Form_Initialize must then run once to load settings,
 * drives and the saved tree. Form_Resize places everything through ComputeLayout in twips. The
 * window filters every key in the application and implements StatusOutput; closed_ and unloaded_
 * let running work and the close path see that the window is gone.
 */
#include "app/frmLystrand.h"

#include "app/Accessibility.h"
#include "app/Keyboard.h"
#include "app/Layout.h"
#include "app/ProgramState.h"
#include "app/WindowOptions.h"
#include "app/frmInfo.h"
#include "filelist/ColumnSort.h"
#include "filelist/FileGrid.h"
#include "filelist/GridEvents.h"
#include "filelist/ListControls.h"
#include "filelist/ListRefresh.h"
#include "output/GridStyles.h"
#include "output/ToolbarCommands.h"
#include "platform/EventYield.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "settings/SettingsLoad.h"
#include "settings/TreeState.h"
#include "settings/WindowGeometry.h"
#include "tree/DirTree.h"
#include "tree/DriveNodes.h"
#include "tree/FolderSelect.h"
#include "tree/TreeLoad.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <exception>

// The pictures are compiled into the static library; its resources must be
// registered by name.
static void initResources()
{
    Q_INIT_RESOURCE(lystrand);
}

namespace {

QString describe(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

QIcon themedIcon(const char *name, const char *fallback)
{
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    // With no theme icon, the bundled picture is used, e.g. fallback "print" gives
    // ":/icons/tb-print.svg".
    if (icon.isNull())
        icon = QIcon(QStringLiteral(":/icons/tb-%1.svg").arg(QLatin1String(fallback)));
    return icon;
}

// Pictures of the four list styles: rows in one or two colours, with or
// without lines between them.
QIcon styleIcon(bool twoColours, bool lines)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::white);
    QPainter p(&pm);
    // Four bands 3 pixels high, starting at y 1, 5, 9 and 13; the second and fourth are tinted
    // when twoColours is set, and with lines a black line sits under each band.
    for (int row = 0; row < 4; ++row) {
        const QRect r(1, 1 + row * 4, 14, 3);
        p.fillRect(r, (twoColours && row % 2 == 1) ? QColor(254, 255, 193) : QColor(Qt::white));
        if (lines)
            p.fillRect(QRect(1, 4 + row * 4, 14, 1), Qt::black);
    }
    p.setPen(QColor(90, 90, 90));
    // With a 1-pixel pen, drawRect(0,0,15,15) outlines the outermost pixels of the 16x16 picture.
    p.drawRect(0, 0, 15, 15);
    return QIcon(pm);
}

} // namespace

SplitterBar::SplitterBar(QWidget *parent) : QFrame(parent)
{
    // With tracking on, moves without a button also reach onSplitterMove, which sets the sizing
    // pointer on hover.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(QStringLiteral("splitter"));
}

void SplitterBar::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT MouseMoved(event->buttons(), int(event->position().x()));
}

void SplitterBar::mousePressEvent(QMouseEvent *event)
{
    // A press reports too, so a drag starts changing the split at once.
    Q_EMIT MouseMoved(event->buttons(), int(event->position().x()));
}

// st is a reference, so the ProgramState must outlive the window.
frmLystrand::frmLystrand(ProgramState &state, QWidget *parent) : QWidget(parent), st(state)
{
    initResources();
    setWindowTitle(QStringLiteral("Lystrand"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/lystrand.svg")));
    // Mouse tracking lets mouseMoveEvent put the pointer back to default as soon as it leaves the
    // splitter.
    setMouseTracking(true);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setAccessibleName(QStringLiteral("output commands"));
    Toolbar1->setIconSize(QSize(22, 22));
    Toolbar1->setMovable(false);
    buildToolbar1();

    // Shown at the output toolbar's right end but not its child, so that it
    // stays usable while a refresh locks the output toolbar.
    Toolbar2 = new QToolBar(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setAccessibleName(QStringLiteral("list styles"));
    Toolbar2->setIconSize(QSize(16, 16));
    Toolbar2->setMovable(false);
    buildToolbar2();

    chkAllwOT = new QCheckBox(QStringLiteral("allways on &top"), this);
    chkAllwOT->setToolTip(QStringLiteral("program always on top"));

    slTransp = new QSlider(Qt::Horizontal, this);
    // The lower bound of 10 keeps the window visible: AlphaFromSlider(10) is 25.5 rounded to even,
    // 26, and 100 gives 255.
    slTransp->setRange(10, 100);
    slTransp->setValue(100);
    slTransp->setSingleStep(5);
    slTransp->setPageStep(10);
    slTransp->setTickPosition(QSlider::TicksBelow);
    slTransp->setTickInterval(10);
    slTransp->setToolTip(QStringLiteral("transparency"));
    slTransp->setAccessibleName(QStringLiteral("transparency"));

    fraShow = new QGroupBox(QStringLiteral("show"), this);
    chkShowDirs = new QCheckBox(QStringLiteral("&dirs"), fraShow);
    chkShowDirs->setToolTip(QStringLiteral("show folders in the list"));
    chkShowFiles = new QCheckBox(QStringLiteral("&files"), fraShow);
    chkShowFiles->setToolTip(QStringLiteral("show files in the list"));
    txtPattern = new QLineEdit(QStringLiteral("*.*"), fraShow);
    txtPattern->setToolTip(QStringLiteral("File name pattern"));
    txtPattern->setAccessibleName(QStringLiteral("File name pattern"));
    {
        auto *grid = new QGridLayout(fraShow);
        grid->setContentsMargins(6, 0, 6, 2);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(2);
        grid->addWidget(chkShowDirs, 0, 0);
        grid->addWidget(chkShowFiles, 0, 1);
        grid->addWidget(txtPattern, 1, 0, 1, 2);
    }

    chkSubDirs = new QCheckBox(QStringLiteral("search in &subdirs"), this);
    chkSubDirs->setToolTip(QStringLiteral("Search in all subdirectories"));

    TreeViewDirs = new DirTree(this);
    TreeViewDirs->setObjectName(QStringLiteral("TreeViewDirs"));
    TreeViewDirs->setAccessibleName(QStringLiteral("folder tree"));

    Frame1 = new SplitterBar(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));

    // The member FileGrid hides the class of the same name, so the class needs the global
    // qualifier.
    FileGrid = new ::FileGrid(this);
    FileGrid->setObjectName(QStringLiteral("FileGrid"));
    FileGrid->setAccessibleName(QStringLiteral("file list"));
    // The grid draws its rows from st.DBArr, which the list refresh fills.
    FileGrid->SetStore(&st.DBArr);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    statusLabel_ = new QLabel(StatusBar1);
    statusLabel_->setObjectName(QStringLiteral("StatusText"));
    statusLabel_->setTextFormat(Qt::PlainText);
    // A stretch of 1 lets the label take the whole width of the status bar.
    StatusBar1->addWidget(statusLabel_, 1);

    // The closed callback reads closed_ when called, so list handlers can see a close that happens
    // while they run.
    list_.reset(new ListControls{
        st,
        *this,
        *TreeViewDirs,
        *FileGrid,
        *txtPattern,
        *chkSubDirs,
        {chkShowDirs, chkShowFiles, chkSubDirs, txtPattern, TreeViewDirs, Toolbar1, FileGrid},
        [this] { return closed_; }});
    // The Info callback shows a modal dialog that is topmost exactly when "always on top" is
    // checked, so the main window cannot cover it.
    toolbar_.reset(new ToolbarContext{*list_, *this, [this] { return StatusBarText(); },
                                      [this] {
                                          frmInfo info(this, chkAllwOT->isChecked());
                                          info.exec();
                                      }});

    // The form sees every key before the focused control does.
    qApp->installEventFilter(this);
    // Message boxes are parented to this window from here on; the destructor resets this, so no
    // box is parented to a destroyed window.
    platform::SetMsgBoxParent(this);

    connectEvents();
    // The lookups rely on buildToolbar1 having run: Ctrl+P or the platform's Print key opens
    // "Print preview", and Save runs "Save to temp file".
    AddShortcut(ButtonAction(QStringLiteral("Print")),
                MenuAction(QStringLiteral("Print"), QStringLiteral("Print")), QKeySequence::Print);
    AddShortcut(ButtonAction(QStringLiteral("File")),
                MenuAction(QStringLiteral("File"), QStringLiteral("File")), QKeySequence::Save);
    // Only buttons that exist now are covered, so this must come after both toolbars are built.
    MakeToolbarKeyboardReachable(Toolbar1);
    MakeToolbarKeyboardReachable(Toolbar2);

    // Opens centred on the screen at its designed inner size.
    resize(int(std::lround(9120 / TwipsPerPixelX())), int(std::lround(6300 / TwipsPerPixelY())));
    // rect() is the inner rectangle already resized, so the centring ignores the window frame.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Run again in Form_Initialize after show(), when the frame's real size can be subtracted.
    applyMinimumSize();
}

frmLystrand::~frmLystrand()
{
    // Keys must stop reaching this object before it is destroyed.
    qApp->removeEventFilter(this);
    platform::SetMsgBoxParent(nullptr);
}

void frmLystrand::buildToolbar1()
{
    // An entry with a null key is the gap; menu pairs are (shown text, key).
    struct Button
    {
        const char *key;
        const char *tip;
        const char *icon;
        const char *fallback; // our own picture where the icon theme has none
        QList<QPair<const char *, const char *>> menu;
    };
    const QList<Button> buttons{
        {"Print",
         "Print file list",
         "document-print",
         "print",
         {{"Print preview", "Print"},
          {"Print directly", "PrintD"},
          {"Page Setup", "PageS"},
          {"Print preview selected", "PrintS"},
          {"Print directly selected", "PrintDS"}}},
        {"Copy", "Copy to clipboard", "edit-copy", "copy", {}},
        {"File",
         "Save as File",
         "document-save",
         "save",
         {{"Save to temp file", "File"}, {"Delete temp file", "DFile"}, {"Save as...", "SaveAs"}}},
        {"Email", "Send as E-Mail", "mail-send", "mail", {}},
        {nullptr, nullptr, nullptr, nullptr, {}}, // placeholder gap
        {"Options", "Options", "preferences-system", "options", {}},
        {"Info", "Info", "help-about", "info", {{"Info", "Info"}, {"Help", "Help"}}},
    };
    for (const Button &b : buttons) {
        if (!b.key) {
            // An 8-pixel blank widget plus a separator open the space before Options.
            auto *gap = new QWidget(Toolbar1);
            gap->setFixedWidth(8);
            Toolbar1->addWidget(gap);
            Toolbar1->addSeparator();
            continue;
        }
        auto *action =
            new QAction(themedIcon(b.icon, b.fallback), QString::fromLatin1(b.tip), Toolbar1);
        // The object name serves ButtonAction; the data marks real buttons for connectEvents,
        // which skips separators and the gap since their data is empty.
        action->setObjectName(QString::fromLatin1(b.key));
        action->setData(QString::fromLatin1(b.key));
        action->setToolTip(QString::fromLatin1(b.tip));
        if (!b.menu.isEmpty()) {
            // The menu is owned by the window, not the toolbar.
            auto *menu = new QMenu(this);
            menu->setObjectName(QString::fromLatin1(b.key) + QStringLiteral("Menu"));
            for (const auto &[text, key] : b.menu) {
                QAction *entry = menu->addAction(QString::fromLatin1(text));
                // Entry names read "Print/PrintS" and similar; MenuAction matches the entry's
                // data, "PrintS".
                entry->setObjectName(QString::fromLatin1(b.key) + u'/' + QString::fromLatin1(key));
                entry->setData(QString::fromLatin1(key));
            }
            action->setMenu(menu);
        }
        Toolbar1->addAction(action);
        // In MenuButtonPopup mode the body of the button triggers the action and only the arrow
        // opens the menu.
        if (auto *button = qobject_cast<QToolButton *>(Toolbar1->widgetForAction(action))) {
            if (action->menu())
                button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        // A separator follows both Options and Info.
        if (qstrcmp(b.key, "Options") == 0 || qstrcmp(b.key, "Info") == 0)
            Toolbar1->addSeparator();
    }
}

void frmLystrand::buildToolbar2()
{
    const struct
    {
        const char *key;
        const char *tip;
        bool two;
        bool lines;
    } styles[] = {{"no", "Simple style", false, false},
                  {"c", "Two colour style", true, false},
                  {"sw", "Simple style / Grid", false, true},
                  {"co", "Two colour style / Grid", true, true}};
    for (const auto &s : styles) {
        // Each style's icon is drawn by styleIcon; the key goes into the name and the data for
        // StyleAction and the click handler.
        auto *action = new QAction(styleIcon(s.two, s.lines), QString::fromLatin1(s.tip), Toolbar2);
        action->setObjectName(QString::fromLatin1(s.key));
        action->setData(QString::fromLatin1(s.key));
        action->setToolTip(QString::fromLatin1(s.tip));
        Toolbar2->addAction(action);
    }
}

// Linear search by object name; nullptr when no button has that key.
QAction *frmLystrand::ButtonAction(const QString &key) const
{
    for (QAction *a : Toolbar1->actions()) {
        if (a->objectName() == key)
            return a;
    }
    return nullptr;
}

// E.g. ("File", "DFile") gives the "Delete temp file" entry; nullptr when the button is missing or
// has no menu.
QAction *frmLystrand::MenuAction(const QString &buttonKey, const QString &entryKey) const
{
    QAction *button = ButtonAction(buttonKey);
    if (!button || !button->menu())
        return nullptr;
    for (QAction *a : button->menu()->actions()) {
        if (a->data().toString() == entryKey)
            return a;
    }
    return nullptr;
}

QAction *frmLystrand::StyleAction(const QString &key) const
{
    for (QAction *a : Toolbar2->actions()) {
        if (a->objectName() == key)
            return a;
    }
    return nullptr;
}

void frmLystrand::connectEvents()
{
    // Output toolbar: the button itself and its drop-down entries.
    for (QAction *a : Toolbar1->actions()) {
        if (a->data().toString().isEmpty())
            continue;
        // One connection per button; its menu entries reach Toolbar1_ButtonMenuClick through a
        // single triggered connection on the menu.
        connect(a, &QAction::triggered, this, [this, a] { Toolbar1_ButtonClick(*toolbar_, a); });
        if (QMenu *menu = a->menu()) {
            connect(menu, &QMenu::triggered, this,
                    [this](QAction *entry) { Toolbar1_ButtonMenuClick(*toolbar_, entry); });
        }
    }
    for (QAction *a : Toolbar2->actions())
        connect(a, &QAction::triggered, this, [this, a] { Toolbar2_ButtonClick(*FileGrid, a); });

    // clicked fires only for user clicks, so a programmatic setChecked does not change the
    // window's band.
    connect(chkAllwOT, &QCheckBox::clicked, this,
            [this] { AlwaysOnTop(this, chkAllwOT->isChecked() ? HWND_TOPMOST : HWND_NOTOPMOST); });
    // The result is not checked; Form_Initialize disables the slider where transparency cannot be
    // shown.
    connect(slTransp, &QSlider::valueChanged, this,
            [this](int v) { SetTransparency(this, AlphaFromSlider(v)); });

    // Clicks by the user and state changes by the program both count, as
    // with the platform's check box.
    connect(chkShowDirs, &QCheckBox::toggled, this,
            [this] { chkShowDirs_Click(*list_, *chkShowDirs); });
    // Settings loaded at start go through setChecked and so reach these handlers as well.
    connect(chkShowFiles, &QCheckBox::toggled, this,
            [this] { chkShowFiles_Click(*list_, *chkShowFiles); });
    connect(chkSubDirs, &QCheckBox::toggled, this, [this] { chkSubDirs_Click(*list_); });

    connect(TreeViewDirs, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *node) { TreeViewDirs_NodeClick(*list_, node); });
    connect(TreeViewDirs, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *node) { TreeViewDirs_Expand(*list_, node); });
    connect(TreeViewDirs, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *node) { TreeViewDirs_Collapse(*list_, node); });
    // The handler decides through the reference whether the label edit is cancelled.
    connect(TreeViewDirs, &DirTree::BeforeLabelEdit, this,
            [](bool &cancel) { TreeViewDirs_BeforeLabelEdit(cancel); });
    connect(TreeViewDirs, &DirTree::KeyboardChoice, this,
            [this](const QString &key) { TreeViewDirs_KeyboardChoice(*list_, key); });
    // Moving over the tree restores the pointer the splitter set.
    connect(TreeViewDirs, &DirTree::MouseMoved, this,
            [] { platform::SetPointer(platform::Pointer::Default); });

    connect(Frame1, &SplitterBar::MouseMoved, this, &frmLystrand::onSplitterMove);

    ConnectGridEvents(*list_);
}

double frmLystrand::TwipsPerPixelX() const
{
    // At 96 dpi this is 15 twips per pixel; 15 is also used when the dpi is reported as zero.
    const double dpi = logicalDpiX();
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

double frmLystrand::TwipsPerPixelY() const
{
    const double dpi = logicalDpiY();
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

void frmLystrand::applyMinimumSize()
{
    // The minimum applies to the inner size, so the window decorations are subtracted from the
    // outer minimum.
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    // At 96 dpi the outer minimum is ceil(9240/15) = 616 by ceil(6500/15) = 434 pixels, less the
    // frame.
    setMinimumSize(int(std::ceil(kMinOuterWidthTwips / TwipsPerPixelX())) - frameExtra.width(),
                   int(std::ceil(kMinOuterHeightTwips / TwipsPerPixelY())) - frameExtra.height());
}

// Returns whether the program should go on running; each step may let events run, so a close is
// checked after each long step.
bool frmLystrand::Form_Initialize()
{
    try {
        platform::SetPointer(platform::Pointer::Busy);                    // 1
        // Folder names in the tree are never edited in place.
        TreeViewDirs->setEditTriggers(QAbstractItemView::NoEditTriggers); // 2
        st.bGoOn = true;                                                  // 3
        st.bNoTreeSave = false;
        st.bBusy = false;
        // SetTransparency returns false where opacity cannot be shown, and the slider is then
        // disabled.
        slTransp->setEnabled(SetTransparency(this, 255)); // 4
        // Placement is restored before the settings, whose relayout callback then works on the
        // restored size.
        RestoreWindowPlacement(*this);
        LoadSettings(); // 5
        show();         // 6
        applyMinimumSize();
        platform::DoEvents(true);
        // The user may close the window while DoEvents runs.
        if (st.bQuit || closed_) // 7
            return false;
        st.iSortOrder = 0; // 8
        st.iSortCol = 1;
        st.iSortType = 9;
        st.strColNames = {QStringLiteral("file name"), QStringLiteral("last modified"),
                          QStringLiteral("size(KB)")};
        // The sort settings are reset before the grid shows its sort column and direction.
        GridShowSort(st, *FileGrid, st.iSortCol, st.iSortOrder); // 9
        GetSysDrives(*list_);                                    // 10
        if (st.bQuit || closed_)                                 // 11
            return false;
        LoadTVfromReg(*list_);   // 12
        if (st.bQuit || closed_) // 13
            return false;
        platform::SetPointer(platform::Pointer::Default); // 14
    } catch (const std::exception &e) {
        // The pointer must not stay busy after a failure.
        platform::SetPointer(platform::Pointer::Default);
        if (!closed_)
            platform::MsgBox(QStringLiteral("frmLystrand.Form_Inizialize : ") + describe(e));
    }
    // The window once closed stays closed: the program ends instead of
    // waiting for events with no window.
    return !st.bQuit && !closed_;
}

void frmLystrand::LoadSettings()
{
    // The callback relays out and repaints the splitter; the two check boxes are set through their
    // toggled handlers.
    LoadRegs(
        st,
        [this] {
            Form_Resize();
            Frame1->update();
        },
        *chkShowDirs, *chkShowFiles);
}

void frmLystrand::closeEvent(QCloseEvent *event)
{
    // The close is never refused; long work that is running sees the flags at
    // its next test and ends without touching the window.
    st.bQuit = true;
    st.bGoOn = false;
    closed_ = true;
    // Form_Unload runs at most once, so a later call does nothing.
    Form_Unload();
    event->accept();
}

void frmLystrand::Form_Unload()
{
    // The guard keeps the tree and the placement from being stored twice.
    if (unloaded_)
        return;
    unloaded_ = true;
    try {
        st.bGoOn = false;
        StoreTVinReg(st, *this, *TreeViewDirs);
        // After the design's own save, so that a store that cannot be written
        // is reported by that save's message, once.
        StoreWindowPlacement(*this);
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("frmLystrand.Form_Unload : ") + describe(e));
    }
}

void frmLystrand::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Runs after the base handler so the new size is already in place.
    Form_Resize();
}

void frmLystrand::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // Minimising or maximising may not resize the widget, yet iWindowState and the caption
        // must follow.
        Form_Resize();
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Activation reapplies the band; AlwaysOnTop changes the flag only when it differs, so
        // this does not retrigger itself.
        AlwaysOnTop(this, chkAllwOT->isChecked() ? HWND_TOPMOST : HWND_NOTOPMOST);
    }
}

void frmLystrand::Form_Resize()
{
    // Form_Resize calls resize and setGeometry, which send resize events back here; the guard
    // stops the recursion.
    if (inResize_)
        return;
    inResize_ = true;
    try {
        // 1 minimised, 2 maximised, 0 normal; ShowStatus uses the 1.
        st.iWindowState = isMinimized() ? 1 : (isMaximized() ? 2 : 0);
        if (st.iWindowState != 1) {
            const double tx = TwipsPerPixelX();
            const double ty = TwipsPerPixelY();
            const QSize outer = frameGeometry().size();
            const int minW = int(std::ceil(kMinOuterWidthTwips / tx));
            const int minH = int(std::ceil(kMinOuterHeightTwips / ty));
            // Also enforces the outer minimum where the size limit alone did not, e.g. 600 pixels
            // wide against 616 at 96 dpi grows the window to 616.
            if (isVisible() && !isMaximized() && !isFullScreen() &&
                (outer.width() < minW || outer.height() < minH)) {
                const QSize extra = outer - size();
                resize(std::max(outer.width(), minW) - extra.width(),
                       std::max(outer.height(), minH) - extra.height());
            }

            LayoutInput in;
            in.innerWidth = width() * tx;
            in.innerHeight = height() * ty;
            in.splitPos = st.iSplitPos;
            // Each size is at least the design's value in twips, e.g. 600 twips, 40 pixels at 96
            // dpi.
            in.toolbar1Height = std::max(600.0, Toolbar1->sizeHint().height() * ty);
            in.statusBarHeight = StatusBar1->sizeHint().height() * ty;
            in.chkAllwOTWidth = std::max(1335.0, chkAllwOT->sizeHint().width() * tx);
            in.chkAllwOTHeight = std::max(225.0, chkAllwOT->sizeHint().height() * ty);
            in.slTranspHeight = std::max(285.0, slTransp->sizeHint().height() * ty);
            in.toolbar2Width = std::max(2430.0, Toolbar2->sizeHint().width() * tx);
            in.toolbar2Height = std::max(570.0, Toolbar2->sizeHint().height() * ty);
            in.fraShowWidth = std::max(1935.0, fraShow->sizeHint().width() * tx);
            in.fraShowHeight = std::max(915.0, fraShow->sizeHint().height() * ty);
            in.chkSubDirsWidth = std::max(1695.0, chkSubDirs->sizeHint().width() * tx);
            in.chkSubDirsHeight = std::max(225.0, chkSubDirs->sizeHint().height() * ty);
            in.toolbar1ContentWidth = Toolbar1->sizeHint().width() * tx;
            in.slTranspMinWidth = slTransp->minimumSizeHint().width() * tx;
            const LayoutResult r = ComputeLayout(in);
            // The stored split is the clamped one, so a drag to 95 leaves 90.
            st.iSplitPos = r.splitPos;

            // Twips to whole pixels, rounded; a negative width or height from a small window
            // becomes 0.
            auto place = [tx, ty](QWidget *w, const TwipRect &t) {
                w->setGeometry(int(std::lround(t.left / tx)), int(std::lround(t.top / ty)),
                               std::max(0, int(std::lround(t.width / tx))),
                               std::max(0, int(std::lround(t.height / ty))));
            };
            // Toolbar1 spans the whole width at the height given to the layout.
            Toolbar1->setGeometry(0, 0, width(), int(std::lround(in.toolbar1Height / ty)));
            place(chkAllwOT, r.chkAllwOT);
            place(slTransp, r.slTransp);
            place(TreeViewDirs, r.TreeViewDirs);
            place(FileGrid, r.FileGrid);
            place(Frame1, r.Frame1);
            place(Toolbar2, r.Toolbar2);
            place(fraShow, r.fraShow);
            place(chkSubDirs, r.chkSubDirs);
            const int sbH = int(std::lround(in.statusBarHeight / ty));
            // The status bar sits on the bottom edge at its hinted height.
            StatusBar1->setGeometry(0, height() - sbH, width(), sbH);
            // The option row overlaps the toolbar's band on the right.
            fraShow->raise();
            Toolbar2->raise();
        }
        // This runs on every resize, so minimising moves strStatus into the caption and restoring
        // moves it back.
        ShowStatus(st, *this);
    } catch (const std::exception &e) {
        platform::SetPointer(platform::Pointer::Default);
        platform::MsgBox(QStringLiteral("frmLystrand.Form_Resize : ") + describe(e));
    }
    // The guard is cleared after a failure too, since the catch does not rethrow.
    inResize_ = false;
}

void frmLystrand::onSplitterMove(Qt::MouseButtons buttons, int x)
{
    platform::SetPointer(platform::Pointer::SizeWestEast);
    // Only the left button alone drags; left with another button does nothing.
    if (buttons == Qt::LeftButton) {
        const double tx = TwipsPerPixelX();
        // x is relative to Frame1. At 96 dpi with W = 608 pixels, Frame1 at 300 and x = 2: (4500 +
        // 30 - 75) / 8895 * 100 is 50.08, giving 50.
        st.iSplitPos = SplitFromDrag(Frame1->x() * tx, x * tx, width() * tx);
        Form_Resize();
        Frame1->update();
    }
    // Events run during the drag so the new layout is painted before the next move.
    platform::DoEvents();
}

void frmLystrand::mouseMoveEvent(QMouseEvent *event)
{
    platform::SetPointer(platform::Pointer::Default);
    QWidget::mouseMoveEvent(event);
}

bool frmLystrand::eventFilter(QObject *watched, QEvent *event)
{
    // Only widgets can hold the focus, so other objects are passed over.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // A key travels from the focused control up to its parents; the form
        // looks at it once, when it reaches the focused control (or the form
        // itself when nothing inside has the focus).
        QWidget *focus = QApplication::focusWidget();
        const bool first = focus ? (w == focus) : (w == this);
        // Keys in other windows, such as the Info dialog or a message box, are ignored.
        if (first && w->window() == this) {
            auto *ke = static_cast<QKeyEvent *>(event);
            // Qt's Shift, Control and Alt flags are bits 25, 26 and 27, so the shift makes them 1,
            // 2 and 4.
            Form_KeyDown(VbKeyCode(ke->key()), int(ke->modifiers() >> 25));
        }
    }
    // The base filter returns false, so the focused control still gets every key.
    return QWidget::eventFilter(watched, event);
}

void frmLystrand::Form_KeyDown(int keyCode, int shift)
{
    ::Form_KeyDown(*list_, keyCode, shift);
}

void frmLystrand::SetCaption(const QString &text)
{
    // The title is set only when it changes, since SetCaption runs on every resize.
    if (windowTitle() != text)
        setWindowTitle(text);
    // A minimised window is named by its icon text, for the task bar and for
    // assistive technology alike.
    if (windowIconText() != text)
        setWindowIconText(text);
}

void frmLystrand::SetStatusBarText(const QString &text)
{
    // Stored at once, so StatusBarText returns the newest text before the label shows it.
    statusBarText_ = text;
    // Long work may rewrite the text thousands of times between two paints;
    // the label takes the latest one when the event loop next runs.
    if (statusUpdatePending_)
        return;
    statusUpdatePending_ = true;
    // Queued with this window as context, the update runs on the next event-loop pass.
    QMetaObject::invokeMethod(
        this,
        [this] {
            statusUpdatePending_ = false;
            if (statusLabel_->text() != statusBarText_) {
                statusLabel_->setText(statusBarText_);
                // Only a real change is announced, so screen readers are not flooded with repeats.
                AnnounceTextChange(statusLabel_);
            }
        },
        Qt::QueuedConnection);
}

QString frmLystrand::StatusBarText() const
{
    return statusBarText_;
}
