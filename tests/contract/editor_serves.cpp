/*
 * Asks the running editor application whether it serves a given host operation.
 */
#include "editor_serves.h"

#include "app/application.h"

namespace contract {

bool EditorServes(int32_t table, int32_t entry) { return editor::Application::Instance().Ops().IsServed(table, entry); }

}  // namespace contract
