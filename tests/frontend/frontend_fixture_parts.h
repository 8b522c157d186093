#pragma once
// What the bench takes from translation units of its own.
class work_function_table;

namespace frontend_fixture {
// Every front-end module's work functions, as the program adds them.
void AddFrontendWorkFunctions(work_function_table &table);
} // namespace frontend_fixture
