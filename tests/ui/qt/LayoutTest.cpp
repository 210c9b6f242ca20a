/*
 * Checks the built window against a table of designed controls and a set of fixed measures: place,
 * size, captions, fonts, menus and accessible names. Each test starts its own window and looks
 * controls up by object name, so the names in the table and in the window must agree. Helper
 * functions turn a control into something that can be compared, such as its caption, its uncovered
 * part or the room its caption needs. Controls on a tab page count as visible only while that page
 * is current, so tests that depend on visibility switch pages first.
 */
#include "FormFixture.h"
#include "support/DesignedControls.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace quelvano::test {
namespace {

// The Qt class that shows each kind of control.
const char* qtClassOf(DesignedKind kind) {
    // There is no default case, so a compiler can warn when a new kind is added without a class.
    // The empty string after the switch matches no widget class, so such a kind would fail its
    // test.
    switch (kind) {
    case DesignedKind::Tabs:
        return "QTabWidget";
    case DesignedKind::Picture:
    case DesignedKind::Label:
        return "QLabel";
    case DesignedKind::Group:
        return "QGroupBox";
    case DesignedKind::Memo:
        return "QPlainTextEdit";
    case DesignedKind::Button:
        return "QPushButton";
    case DesignedKind::CheckBox:
        return "QCheckBox";
    case DesignedKind::Field:
        return "QLineEdit";
    case DesignedKind::Grid:
        return "QTableView";
    case DesignedKind::List:
        return "QListView";
    case DesignedKind::StatusBar:
        return "QStatusBar";
    }
    return "";
}

// Takes the first of three properties the widget's class has: title for a group box, text for
// labels, buttons and fields, plainText for the log. A property that exists but is empty still
// ends the search, and a class with none of them, such as the tabs or the grid, gives an empty
// caption.
QString captionOf(const QWidget* widget) {
    for (const char* property : {"title", "text", "plainText"}) {
        const QVariant value = widget->property(property);
        if (value.isValid())
            return value.toString();
    }
    return {};
}

using LayoutTest = FormTest;

TEST_F(LayoutTest, EveryControlHasItsKindParentPlaceSizeAndCaption) {
    startForm();
    const QWidget* clientArea = find("ClientArea");
    for (const DesignedControl& control : kDesignedControls) {
        SCOPED_TRACE(control.name);
        const QWidget* widget = find(control.name);
        ASSERT_NE(widget, nullptr);
        // The name is compared exactly, so a control turned into a subclass with its own Q_OBJECT
        // would fail here.
        EXPECT_STREQ(widget->metaObject()->className(), qtClassOf(control.kind));
        // Qt keeps the status bar in the main window itself, below the client area.
        const char* parent = *control.parent                           ? control.parent
                             : control.kind == DesignedKind::StatusBar ? "Form1"
                                                                       : "ClientArea";
        EXPECT_EQ(widget->parentWidget()->objectName(), parent);
        EXPECT_EQ(captionOf(widget), QString::fromUtf8(control.text));
        // A control with a parent in the table is placed relative to that parent, the others
        // relative to the client area. Both points go through the window because mapTo accepts
        // only an ancestor, and the status bar is not inside the client area. With the client area
        // at y 20 and the status bar at y 432 of the window, the place comes out as y 412.
        const QPoint place = *control.parent ? widget->pos()
                                             : widget->mapTo(clientArea->window(), QPoint(0, 0)) -
                                                   clientArea->mapTo(clientArea->window(), QPoint(0, 0));
        EXPECT_EQ(QRect(place, widget->size()),
                  QRect(control.left, control.top, control.width, control.height));
    }
}

// The part of a control that lies on screen: inside every one of its parents, and outside the controls
// the window lays over it on purpose.
QRect visiblePart(const QWidget* form, const QWidget* widget, const char* coveredBy) {
    QRect visible(widget->mapTo(form, QPoint(0, 0)), widget->size());
    // The loop ends only on reaching the form, so the widget must lie somewhere inside it.
    for (const QWidget* parent = widget->parentWidget(); parent != form; parent = parent->parentWidget())
        visible &= QRect(parent->mapTo(form, QPoint(0, 0)), parent->size());
    if (coveredBy == nullptr)
        return visible;
    const QWidget* cover = form->findChild<QWidget*>(QString::fromUtf8(coveredBy));
    // What is left after the cover may be several rectangles, and the middle of their common
    // bounds could lie under the cover. A 100 by 50 control covered by 40 by 20 at its top right
    // leaves 60 by 20 and 100 by 30; the second is larger and its middle is surely free. A control
    // covered completely gives an empty rectangle.
    QRect largest;
    for (const QRect& part :
         QRegion(visible).subtracted(QRect(cover->mapTo(form, QPoint(0, 0)), cover->size())))
        if (part.width() * part.height() > largest.width() * largest.height())
            largest = part;
    return largest;
}

TEST_F(LayoutTest, APointerAtTheMiddleOfEachControlReachesThatControl) {
    startForm();
    auto* pages = find<QTabWidget>("PageControl1");
    std::vector<const char*> names;
    for (const DesignedControl& control : kDesignedControls)
        names.push_back(control.name);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        QWidget* widget = find(name);
        ASSERT_NE(widget, nullptr);
        // Brings the control's page to the front. A control outside the pages matches none of them
        // and leaves the current page as it is.
        for (int page = 0; page < pages->count(); ++page)
            if (pages->widget(page)->isAncestorOf(widget))
                pages->setCurrentIndex(page);
        EXPECT_TRUE(widget->isVisible());
        // The banner is the one control the table lays another over: the options box hides its right part.
        const bool banner = QLatin1String(name) == QLatin1String("Image1");
        const QRect visible = visiblePart(form.get(), widget, banner ? "GroupBox3" : nullptr);
        // An empty part has no meaningful middle, so the test stops before looking for what lies
        // there.
        ASSERT_FALSE(visible.isEmpty());
        const QWidget* hit = form->childAt(visible.center());
        // The deepest widget at the point may be an inner part, such as a list's viewport, so a
        // descendant counts as a hit. A null result counts as a miss.
        EXPECT_TRUE(hit == widget || widget->isAncestorOf(hit))
            << "at " << visible.center().x() << "," << visible.center().y() << " lies "
            << (hit ? hit->objectName().toStdString() : std::string("nothing"));
    }
}

// The size a control's caption is drawn at, against the room the control gives it.
struct CaptionRoom {
    QSize needed;
    QSize available;
};

// Works for labels, push buttons, check boxes and group boxes only. The last branch uses its cast
// without a test, so callers must filter out other kinds first.
CaptionRoom captionRoom(const QWidget* widget) {
    const QFontMetrics metrics(widget->font());
    // The label's own size hint already includes its margins, so it is compared with the whole
    // label.
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return {label->sizeHint(), label->size()};
    if (const auto* push = qobject_cast<const QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(push);
        // The style says what is left inside the button's frame; comparing with the full size
        // would let a caption run over the border.
        const QRect contents = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        return {metrics.size(Qt::TextSingleLine, push->text()), contents.size()};
    }
    if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        // This rectangle leaves out the tick box and its gap, which the caption cannot use.
        const QRect contents = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        return {metrics.size(Qt::TextSingleLine, check->text()), contents.size()};
    }
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    QStyleOptionGroupBox option;
    option.initFrom(box);
    // initFrom fills in only what widgets have in common, so the title and the parts to draw must
    // be set by hand before the style can place the label.
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The need is measured from the box's corner to the caption's far edge, so the indent counts
    // too. QRect's right is the last pixel inside: a label at 9 that is 60 wide has right 68, and
    // needs 69.
    return {QSize(label.right() + 1, label.bottom() + 1), box->size()};
}

TEST_F(LayoutTest, EveryCaptionFitsItsBoxWithoutWideningIt) {
    startForm();
    for (const DesignedControl& control : kDesignedControls) {
        const QWidget* widget = find(control.name);
        const bool captioned =
            qobject_cast<const QLabel*>(widget) || qobject_cast<const QCheckBox*>(widget) ||
            qobject_cast<const QPushButton*>(widget) || qobject_cast<const QGroupBox*>(widget);
        // Pictures and controls without text have nothing to fit, and the other kinds must not
        // reach captionRoom.
        if (!captioned || control.text[0] == '\0')
            continue;
        const CaptionRoom room = captionRoom(widget);
        EXPECT_LE(room.needed.width(), room.available.width())
            << control.name << " \"" << control.text << "\"";
        EXPECT_LE(room.needed.height(), room.available.height()) << control.name;
    }
}

TEST_F(LayoutTest, TheColumnTitlesFitTheirColumns) {
    startForm();
    auto* grid = find<QTableView>("StringGrid1");
    // With no jobs loaded the title row is the only one, so the size hints below measure the
    // titles and nothing else.
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // QTableView makes sizeHintForColumn protected, while its base class has it public; the call
    // has to go through the base pointer.
    const QAbstractItemView* view = grid;
    for (int column = 0; column < 3; ++column)
        EXPECT_LE(view->sizeHintForColumn(column), grid->columnWidth(column))
            << cell(0, column).toStdString();
}

TEST_F(LayoutTest, TheGridScrollsDownOnlyOnceItsRowsOutgrowIt) {
    std::string settings = "[MAIN]\nrsyncpath=/usr/bin/rsync\n[JOBS]\n";
    // Six jobs and the title row make 7 rows, which at 24 pixels each need 168.
    for (int job = 1; job <= 6; ++job)
        settings += "jobsrc" + std::to_string(job) + "=/a\njobdest" + std::to_string(job) + "=/b/\n";
    writeSettings(settings);
    startForm();
    // The grid's page must be in front: on a hidden page the scroll bar would report itself as not
    // visible whatever the number of rows.
    find<QTabWidget>("PageControl1")->setCurrentIndex(1);
    auto* grid = find<QTableView>("StringGrid1");
    ASSERT_EQ(grid->model()->rowCount(), 7);
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    // Ends at 20 jobs, so 21 rows or 504 pixels, more than the 412 of the whole central area.
    for (int job = 7; job <= 20; ++job)
        form->model().appendJob("/a", "/b/");
    // The view may update its scroll bars only when events are handled, so the check is repeated
    // until it holds or times out.
    QTRY_VERIFY(grid->verticalScrollBar()->isVisible());
}

TEST_F(LayoutTest, TheBannerIsShownAtItsSize) {
    startForm();
    EXPECT_EQ(find<QLabel>("Image1")->pixmap().size(), QSize(656, 72));
    // The options box lies over the banner's right part and hides it.
    EXPECT_TRUE(find("GroupBox3")->autoFillBackground());
}

TEST_F(LayoutTest, TheThreeTabsInOrderWithTheFirstActive) {
    startForm();
    auto* pages = find<QTabWidget>("PageControl1");
    ASSERT_EQ(pages->count(), 3);
    const char* names[] = {"Sincronismo", "Trabalhos", "Options"};
    const char* captions[] = {"Sincronismo", "Trabalhos", "Configurações"};
    for (int i = 0; i < 3; ++i) {
        // The object name and the caption are checked apart, as the third page's differ: Options
        // and Configurações.
        EXPECT_EQ(pages->widget(i)->objectName(), names[i]);
        EXPECT_EQ(pages->tabText(i), QString::fromUtf8(captions[i]));
    }
    EXPECT_EQ(pages->currentIndex(), 0);
}

TEST_F(LayoutTest, TheWindowHasItsCaptionPlaceFixedClientAreaAndFont) {
    startForm();
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_STREQ(form->metaObject()->className(), "quelvano::TForm1");
    EXPECT_EQ(form->windowTitle(), "Quelvano - v1.0.0.5");
    EXPECT_EQ(form->pos(), QPoint(208, 115));
    EXPECT_FALSE(form->windowIcon().isNull());

    // The client area is what lies below the menu bar: 679 by 431, the status bar at its foot.
    const int menuHeight = form->menuBar()->height();
    EXPECT_EQ(form->size(), QSize(679, menuHeight + 431));
    // Equal limits are what keep the user from resizing the window.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->centralWidget()->geometry(), QRect(0, menuHeight, 679, 412));
    EXPECT_EQ(find<QStatusBar>("StatusBar1")->geometry(), QRect(0, menuHeight + 412, 679, 19));

    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    // MS Sans Serif where the system has it, otherwise the narrow face the installer brings.
    const QFont font = find("EditFonte")->font();
    // QFontInfo tells which face is really used after any substitution; the font itself would only
    // repeat the name asked for.
    const std::string face = QFontInfo(font).family().toStdString();
    const bool classicFace = QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(face, classicFace ? "MS Sans Serif" : "Liberation Sans Narrow");
    // The size must be set in pixels: a font set in points returns -1 here, and its text would
    // grow with the screen's resolution while the boxes stay fixed.
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(font.styleHint(), QFont::SansSerif);
}

TEST_F(LayoutTest, TheGridTheListAndTheLogKeepTheTablesSizesAndTakeNoEdits) {
    startForm();
    auto* grid = find<QTableView>("StringGrid1");
    EXPECT_EQ(grid->model()->columnCount(), 3);
    EXPECT_EQ(grid->columnWidth(0), 64);
    EXPECT_EQ(grid->columnWidth(1), 320);
    // The three columns add up to 745 pixels, wider than the 679 of the window, which is why the
    // horizontal bar must be allowed to appear.
    EXPECT_EQ(grid->columnWidth(2), 361);
    EXPECT_EQ(grid->rowHeight(0), 24);
    EXPECT_FALSE(grid->horizontalHeader()->isVisible());
    EXPECT_FALSE(grid->verticalHeader()->isVisible());
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(grid->contextMenuPolicy(), Qt::CustomContextMenu);
    // Adds row 1 below the titles, to check that the first column cannot be selected while the
    // paths can, and that a row added later gets the same height as the first.
    form->model().appendJob("/a", "/b/");
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(1, 0)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(grid->model()->flags(grid->model()->index(1, 1)) & Qt::ItemIsSelectable);
    EXPECT_EQ(grid->rowHeight(1), 24);

    auto* list = find<QListView>("ListBoxExclude");
    form->model().appendPattern("*.tmp");
    // The list needs an entry before a row height can be measured.
    EXPECT_EQ(list->visualRect(list->model()->index(0, 0)).height(), 13);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list->contextMenuPolicy(), Qt::CustomContextMenu);

    auto* log = find<QPlainTextEdit>("MemoLog");
    EXPECT_TRUE(log->isReadOnly());
    EXPECT_EQ(log->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(log->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // The log takes the button colour as its background, so that together with the missing frame
    // and bars it blends into the window.
    EXPECT_EQ(log->palette().color(QPalette::Base), QGuiApplication::palette().color(QPalette::Button));

    // The fields that open a picker say how, where the window gives no other hint.
    for (const char* name : {"EditFonte", "EditDestino", "EditRsync", "EditMintty"}) {
        EXPECT_TRUE(find<QLineEdit>(name)->isReadOnly()) << name;
        EXPECT_EQ(find(name)->toolTip(), "Clique duas vezes para escolher") << name;
    }
    // The exclusion expression is typed and not picked, so this field must stay open to the
    // keyboard.
    EXPECT_FALSE(find<QLineEdit>("EditExclude")->isReadOnly());
    EXPECT_FALSE(find<QStatusBar>("StatusBar1")->isSizeGripEnabled());
}

TEST_F(LayoutTest, TheMenuBarItemsActAtOnceAndTheContextMenusHoldTheirItem) {
    startForm();
    auto* menuBar = find<QMenuBar>("MainMenu1");
    ASSERT_EQ(menuBar->actions().size(), 3);
    EXPECT_EQ(menuBar->actions()[0]->objectName(), "Sobre1");
    EXPECT_EQ(menuBar->actions()[0]->text(), "Sobre");
    EXPECT_EQ(menuBar->actions()[1]->objectName(), "Sair1");
    EXPECT_EQ(menuBar->actions()[1]->text(), "Sair");
    EXPECT_EQ(menuBar->actions()[2]->objectName(), "Agendar1");
    EXPECT_EQ(menuBar->actions()[2]->text(), "Agendar…");
    // An item with a menu of its own would open that menu when clicked and not act.
    for (const QAction* item : menuBar->actions())
        EXPECT_EQ(item->menu(), nullptr);

    const std::pair<const char*, QStringList> menus[] = {
        {"PopupMenuJobs",
         {"RemoverTrabalho1:Remover Trabalho", "Simular1:Simular", "CopiarComando1:Copiar comando",
          "Restaurar1:Restaurar…"}},
        {"PopupMenuExcludeExpressions", {"RemoverItem1:Remover Item"}}};
    for (const auto& [menu, items] : menus) {
        QStringList shown;
        // Each action is joined as name:text, so one comparison covers the names, the texts, their
        // order and any extra or absent item.
        for (const QAction* action : find<QMenu>(menu)->actions())
            shown << action->objectName() + ':' + action->text();
        EXPECT_EQ(shown, items) << menu;
    }
}

TEST_F(LayoutTest, ScreenReadersFindEveryControlByName) {
    startForm();
    // A field is named by its frame's caption; the two "Adicionar" buttons tell apart by name.
    const std::pair<const char*, const char*> names[] = {
        {"PageControl1", "Páginas"},
        {"Image1", "Quelvano"},
        {"MemoLog", "Registro de Atividades"},
        {"button_backup", "Sincronizar Agora"},
        {"CheckBoxShudwon", "Desligar o computador ao término do processo"},
        {"CheckBoxSilent", "Modo silencioso"},
        {"EditFonte", "Fonte"},
        {"EditDestino", "Destino"},
        {"ButtonAddJob", "Adicionar Trabalho"},
        {"ButtonRemoto", "Pasta em outra máquina"},
        {"StringGrid1", "Trabalhos Existentes"},
        {"EditRsync", "rsync.exe"},
        {"EditMintty", "mintty.exe"},
        {"ListBoxExclude", "Expressões de Exclusão"},
        {"EditExclude", "Nova expressão de exclusão"},
        {"ButtonExclude", "Adicionar Expressão"},
        {"StatusBar1", "Barra de status"},
        {"MainMenu1", "Menu principal"},
    };
    for (const auto& [control, name] : names) {
        QWidget* widget = find(control);
        ASSERT_NE(widget, nullptr) << control;
        // Asks through Qt's accessibility layer, so what is compared is the name a screen reader
        // is given, whichever property of the widget it comes from.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr) << control;
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), name) << control;
    }
}

} // namespace
} // namespace quelvano::test
