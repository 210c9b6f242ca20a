#pragma once

#include "ui/FormHandlers.h"

#include <QDialog>
#include <array>

class QLineEdit;
class QRadioButton;

namespace quelvano {

// "Remoto…": a folder on another machine, over ssh or on an rsync server, for the source or the
// destination field. OK writes the address into that field; the box stays open while the entry is
// refused, so that the user can mend it or cancel.
class RemoteBox : public QDialog {
    Q_OBJECT

public:
    RemoteBox(FormHandlers& handlers, QWidget* parent);

    void accept() override;

private:
    void showEntry(const RemoteEntry& entry);
    RemoteEntry typed() const;
    void enableModule();

    FormHandlers& m_handlers;
    QRadioButton* m_source = nullptr;
    QRadioButton* m_destination = nullptr;
    QRadioButton* m_ssh = nullptr;
    QRadioButton* m_daemon = nullptr;
    std::array<QLineEdit*, 5> m_fields{};
};

} // namespace quelvano
