// The exit state, the exit request and the confirmation's template.
#include "host/host_exit.h"

#include "host/host_api.h"
#include "host/host_commands.h"
#include "host/host_interface.h"

int32_t host_exit_state() {
  if (host_modal_depth() > 0) return 2;
  return host_game_in_progress() != 0 ? 1 : 0;
}

void host_exit_request(int32_t kind) {
  if (kind < 0 || kind > 2) return;
  switch (host_exit_state()) {
    case 0:
      host_exit(0);
    case 1:
      if (host_command_ops.confirm_exit() == 1) host_exit(0);
      return;
    default:
      return;
  }
}

void host_exit_template(DialogTemplate* t) {
  dialog_template_begin(t, kHostDialogStyle, 0, 0, 232, 66, kHostProgramTitleWide, kHostDialogPoints, kHostDialogFace);
  dialog_template_add_control(t, kHostChildVisible | kHostStaticIcon, 10, 10, 21, 20, kHostExitIconId,
                              kDialogClassStatic, nullptr);
  dialog_template_add_control(t, kHostChildVisible, 40, 12, 182, 20, kHostExitTextId, kDialogClassStatic,
                              u"A game is in progress. If you exit now, any unsaved progress will be lost.");
  constexpr uint32_t kButton = kHostChildVisible | kHostTabStop | kHostButtonOwnerDraw | kHostButtonNotify;
  dialog_template_add_control(t, kButton | kHostGroup, 106, 42, 60, 15, kHostExitAnywayId, kDialogClassButton,
                              u"Exit Anyway");
  dialog_template_add_control(t, kButton, 172, 42, 50, 15, kHostExitCancelId, kDialogClassButton, u"Cancel");
}
