/*
 * Builds the remote address dialog, fills it from the entry the handlers supply and hands the
 * typed entry back to them on OK. Two pairs of radio buttons choose the side and the kind of
 * connection, and the kind decides whether the module field is enabled. The text fields live in
 * one array indexed by Field, so the enum, kRemoteBoxFields and the value list in showEntry must
 * keep the same order.
 */
#include "RemoteBox.h"

#include "ui/RemoteBoxTexts.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quelvano {
namespace {

// The length is passed because a string_view need not end in a null character.
QString text(std::string_view words) {
    return QString::fromUtf8(words.data(), static_cast<qsizetype>(words.size()));
}

// The fields' places in kRemoteBoxFields.
enum Field { Machine, User, Port, Module, Folder };

QRadioButton* choice(std::string_view caption, const char* name, QWidget* box, QButtonGroup* group,
                     QHBoxLayout* row) {
    auto* button = new QRadioButton(text(caption), box);
    button->setObjectName(QString::fromLatin1(name));
    group->addButton(button);
    row->addWidget(button);
    return button;
}

} // namespace

RemoteBox::RemoteBox(FormHandlers& handlers, QWidget* parent)
    : QDialog(parent)
    , m_handlers(handlers) {
    setObjectName(QStringLiteral("RemoteBox"));
    setWindowTitle(text(kRemoteBoxTitle));
    // The parent is used without a test, so the box cannot be opened with a null one.
    setFont(parent->font());

    auto* form = new QFormLayout;
    auto* sideRow = new QHBoxLayout;
    // The four radio buttons share one parent, and Qt would by default let only one of them be
    // checked. A group for each pair makes the two choices independent.
    auto* sides = new QButtonGroup(this);
    m_source = choice(kRemoteSourceChoice, "RadioFonte", this, sides, sideRow);
    m_destination = choice(kRemoteDestinationChoice, "RadioDestino", this, sides, sideRow);
    sideRow->addStretch();
    form->addRow(text(kRemoteSideLabel), sideRow);
    auto* kindRow = new QHBoxLayout;
    auto* kinds = new QButtonGroup(this);
    m_ssh = choice(kRemoteSshChoice, "RadioSsh", this, kinds, kindRow);
    m_daemon = choice(kRemoteDaemonChoice, "RadioServidor", this, kinds, kindRow);
    kindRow->addStretch();
    form->addRow(text(kRemoteKindLabel), kindRow);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_fields.at(i) = new QLineEdit(this);
        m_fields.at(i)->setObjectName(text(kRemoteBoxFields.at(i).name));
        // A screen reader names the field as its label reads, without the colon.
        m_fields.at(i)->setAccessibleName(text(kRemoteBoxFields.at(i).label).chopped(1));
        form->addRow(text(kRemoteBoxFields.at(i).label), m_fields.at(i));
    }
    // Widths are measured in digits of the field's font, so they grow with it. Eight leave room
    // for the longest port number, which has five.
    m_fields.at(Port)->setMaximumWidth(m_fields.at(Port)->fontMetrics().horizontalAdvance(u'0') * 8);
    m_fields.at(Folder)->setMinimumWidth(m_fields.at(Folder)->fontMetrics().horizontalAdvance(u'0') * 40);
    auto* hint = new QLabel(text(kRemoteBoxHint), this);
    hint->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RemoteBox::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RemoteBox::reject);
    // Watching one button is enough: choosing ssh unchecks the daemon button through their group,
    // and that emits toggled as well.
    connect(m_daemon, &QRadioButton::toggled, this, &RemoteBox::enableModule);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    showEntry(m_handlers.remoteEntryToShow());
}

void RemoteBox::showEntry(const RemoteEntry& entry) {
    (entry.side == RemoteEntry::Side::Source ? m_source : m_destination)->setChecked(true);
    (entry.kind == RemoteEntry::Kind::Daemon ? m_daemon : m_ssh)->setChecked(true);
    // Listed in the order of Field, since the loop below pairs values and fields by index alone.
    const std::array<const std::string*, 5> values{&entry.machine, &entry.user, &entry.port, &entry.module,
                                                   &entry.folder};
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_fields.at(i)->setText(QString::fromStdString(*values.at(i)));
    // toggled fires only on a change. For an ssh entry the daemon button was unchecked from the
    // start, so the module field would stay enabled without this call.
    enableModule();
}

// Only an rsync server has modules.
void RemoteBox::enableModule() {
    m_fields.at(Module)->setEnabled(m_daemon->isChecked());
}

// A disabled module field keeps its text, so it is read only for a daemon. If the user types
// "dados" as the module and then switches to ssh, the entry carries an empty module.
RemoteEntry RemoteBox::typed() const {
    const auto field = [this](Field which) {
        return m_fields.at(which)->text().toStdString();
    };
    const bool daemon = m_daemon->isChecked();
    return {.side = m_source->isChecked() ? RemoteEntry::Side::Source : RemoteEntry::Side::Destination,
            .kind = daemon ? RemoteEntry::Kind::Daemon : RemoteEntry::Kind::Ssh,
            .machine = field(Machine),
            .user = field(User),
            .port = field(Port),
            .module = daemon ? field(Module) : std::string(),
            .folder = field(Folder)};
}

// Overrides QDialog's slot, so OK closes the box only once the handlers have taken the entry.
void RemoteBox::accept() {
    if (m_handlers.remoteTyped(typed()))
        QDialog::accept();
}

} // namespace quelvano
