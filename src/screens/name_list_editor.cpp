#include "screens/list_cell_text.h"
#include "screens/list_screens.h"
#include "screens/name_list_commands.h"
#include "screens/pick_list.h"

namespace tolmir {

Status runNameListEditor(ListContext& list, int* answer) {
    list.changeCount = 0;
    PickListSpec spec;
    spec.itemCount = list.table.nameCount();
    spec.layout = PickLayout::nameColumns;
    spec.startSound = 1;
    spec.errorSound = 11;
    spec.buttons = {{"  Proceed  ", 2, PickCommand::proceed},
                    {"  Delete Name  ", 15, PickCommand::remove},
                    {"  Edit Name  ", 35, PickCommand::enter},
                    {"  Quit  ", 70, PickCommand::quit}};
    spec.cell = [&list](std::int32_t item, PickCell* cell) {
        NameEntry entry;
        list.table.get(item, &entry);
        cell->text = nameCellText(entry);
        cell->marked = entry.editMark != 0;
        return Status::ok();
    };
    spec.onDelete = [&list](std::int32_t item, PickReaction* reaction) {
        return deleteCommand(list, item, reaction);
    };
    spec.onEnter = [&list](std::int32_t item, PickReaction* reaction) {
        return editCommand(list, item, reaction);
    };
    // A list that cannot start (its screen could not be saved) leaves the answer alone;
    // the user has then seen nothing, so the run must not go on to rewrite the database.
    *answer = -1;
    return runPickList(list.cb, spec, answer);
}

}  // namespace tolmir
