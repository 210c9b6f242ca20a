#pragma once

#include "ui/FormHandlers.h"

#include <QMainWindow>
#include <QString>
#include <cstddef>
#include <optional>
#include <string>

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace quelvano {

class JobGridModel;
class PatternListModel;
class QtPickers;

// The program's one window. It shows the SyncModel its FormHandlers own, refreshing the controls the model
// says changed; each handler is a thin call into the FormHandlers, or for a tick box into the model.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // Runs FormCreate, and so loads the settings, before it returns. The folder and file dialogs are the
    // window's own: the shared form never opens them.
    TForm1(const FormSeams& seams, QtPickers& pickers, QWidget* parent = nullptr);
    ~TForm1() override;

    SyncModel& model() { return m_handlers.model(); }
    const SyncRun& run() const { return m_handlers.run(); }

    // The system asks the program to end (a signal): the window closes as when the user closes it, but
    // nobody is there to answer, so nothing is asked, a run ends as when cut short, a failed save is
    // written to stderr and the program ends all the same.
    void endUnattended();
    // The desktop session is ending: the settings are saved, a failure written to stderr.
    void commitData();

public slots:
    void FormCreate();
    void FormClose(QCloseEvent* event);
    void EditFonteDblClick();
    void EditDestinoDblClick();
    void ButtonAddJobClick();
    void RemoverTrabalho1Click();
    void Simular1Click();
    void CopiarComando1Click();
    void Restaurar1Click();
    void EditRsyncDblClick();
    void EditMinttyDblClick();
    void button_backupClick();
    void ButtonExcludeClick();
    void RemoverItem1Click();
    void Sobre1Click();
    void Agendar1Click();
    void Sair1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createWindow();
    void createControls();
    void setUpControls();
    void createMenus();
    void fixClientArea();
    void bindEvents();

    void showPart(ModelPart part);
    void appendNewLogLines();
    void showLogColour();

    std::optional<std::string> pickedFolder();
    std::optional<std::string> pickedFile();
    std::optional<int> currentJobRow() const;
    std::optional<std::size_t> selectedPattern() const;

    QtPickers& m_pickers;
    FormHandlers m_handlers;
    std::size_t m_shownLogLines = 0;

    QTabWidget* m_pageControl1 = nullptr;
    QLabel* m_image1 = nullptr;
    QPlainTextEdit* m_memoLog = nullptr;
    QPushButton* m_buttonBackup = nullptr;
    QCheckBox* m_checkBoxShudwon = nullptr;
    QCheckBox* m_checkBoxSilent = nullptr;
    QCheckBox* m_checkBoxLixeira = nullptr;
    QLineEdit* m_editLixeiraDias = nullptr;
    QLineEdit* m_editFonte = nullptr;
    QLineEdit* m_editDestino = nullptr;
    QPushButton* m_buttonAddJob = nullptr;
    QTableView* m_stringGrid1 = nullptr;
    QLineEdit* m_editRsync = nullptr;
    QLineEdit* m_editMintty = nullptr;
    QListView* m_listBoxExclude = nullptr;
    QLineEdit* m_editExclude = nullptr;
    QPushButton* m_buttonExclude = nullptr;
    QMenu* m_popupMenuJobs = nullptr;
    QMenu* m_popupMenuExcludeExpressions = nullptr;
    QAction* m_sobre1 = nullptr;
    QAction* m_agendar1 = nullptr;
    QAction* m_sair1 = nullptr;
    QAction* m_removerTrabalho1 = nullptr;
    QAction* m_simular1 = nullptr;
    QAction* m_copiarComando1 = nullptr;
    QAction* m_restaurar1 = nullptr;
    QAction* m_removerItem1 = nullptr;
    JobGridModel* m_jobGridModel = nullptr;
    PatternListModel* m_patternListModel = nullptr;
};

} // namespace quelvano
