#pragma once

#include <array>
#include <string_view>

namespace quelvano {

// The "Remoto…" box's words, the same in both windows. Each field has a name tests and drivers find it
// by: the Qt widget's objectName, the Win32 control's place in kRemoteBoxFields.
inline constexpr std::string_view kRemoteBoxTitle = "Pasta em outra máquina";
inline constexpr std::string_view kRemoteSideLabel = "Preencher:";
inline constexpr std::string_view kRemoteSourceChoice = "Fonte";
inline constexpr std::string_view kRemoteDestinationChoice = "Destino";
inline constexpr std::string_view kRemoteKindLabel = "Acesso:";
inline constexpr std::string_view kRemoteSshChoice = "ssh";
inline constexpr std::string_view kRemoteDaemonChoice = "Servidor rsync";

struct RemoteBoxField {
    std::string_view name;
    std::string_view label;
};

inline constexpr std::array kRemoteBoxFields{
    RemoteBoxField{"EditMaquina", "Máquina:"}, RemoteBoxField{"EditUsuario", "Usuário:"},
    RemoteBoxField{"EditPorta", "Porta:"},     RemoteBoxField{"EditModulo", "Módulo:"},
    RemoteBoxField{"EditPasta", "Pasta:"},
};

// What the box says below its fields, so that the user knows what an empty field means.
inline constexpr std::string_view kRemoteBoxHint =
    "Porta em branco: a do ssh (22) ou a do servidor rsync (873). O módulo vale só para o servidor rsync.";

} // namespace quelvano
