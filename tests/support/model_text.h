#pragma once
// A readable text of the program model, so that tests can state a whole
// model in one line per record.

#include <string>

#include "frontend/model.h"

namespace testing_support {

// "Kind A B [items]" with only the fields the kind uses; operands read
// lv3, _, #7, m, rand; names and texts are quoted.
std::string describe(const frontend::Statement& statement);
// One line per function, "NAME/params/locals->LABEL", then one indented
// line per statement "LABEL: ...", in list order.
std::string describe(const frontend::Program& program);

}  // namespace testing_support
