#pragma once
// Every text that goes into A.CPP, and the generator's messages. "%ls" takes
// a name, label or text of the model, "%d" a number; texts appended without
// formatting reach A.CPP as they stand. The format texts that the generator
// fills in (F) are split into their pieces when QUENTHAL is compiled.

#include <string_view>

#include "codegen/format.h"
#include "target/program_facts.h"

namespace codegen::templates {

using T = std::string_view;
using F = Format;

inline constexpr T kOutputName = target::kOutputName;
// The program that the build runner makes from the host program.
inline constexpr T kProgramName = target::kProgramName;

inline constexpr T kOpenError = "ERROR %d, unable to open output file for writing\n";
inline constexpr T kWriteError = "ERROR %d, unable to write output file\n";

// The frame of the file, around the functions.
inline constexpr T kHeader =
    "#include <windows.h>\r\n#include <stdio.h>\r\n#include <stdlib.h>\r\n\r\nint m[2817];\r\n\r\n";
static_assert(kHeader.substr(kHeader.find("int m[") + 6, target::kMemoryCellsText.size()) ==
                      target::kMemoryCellsText &&
                  kHeader[kHeader.find("int m[") + 6 + target::kMemoryCellsText.size()] == ']',
              "the header defines the memory of the program's facts");
inline constexpr T kMain = "\r\nint main(int argc,char*argv[])\r\n{\r\n   return MAIN();\r\n}\r\n";

// Parameter and argument lists.
inline constexpr T kListSeparator = ",";
inline constexpr F kParameter = "int a%d";
inline constexpr F kArgument = "a%d";

// Class declaration and prototype.
inline constexpr F kClassHead =
    "class %ls_Function\r\n    {\r\n    public:\r\n        typedef int (%ls_Function::*f)();\r\n"
    "        int lv[%d],_;\r\n        int execute(";
static_assert(std::string_view(kClassHead).substr(9, target::kClassSuffix.size()) == target::kClassSuffix,
              "a function's class is its name and the suffix");
inline constexpr T kClassHeadEnd = ");\r\n";
inline constexpr F kTableMembers = "        f* func_%ls();\r\n        int* punk_%ls();\r\n";
inline constexpr F kMethodMember = "        int func_%ls();\r\n";
inline constexpr T kClassEnd = "   };\r\n\r\n";
inline constexpr F kPrototype = "int %ls(";
inline constexpr T kPrototypeEnd = ");\r\n\r\n";

// Wrapper function and execute.
inline constexpr F kWrapperHead = "\r\nint %ls(";
inline constexpr F kWrapperBody =
    ")\r\n{\r\n    %ls_Function* f = new %ls_Function;\r\n    int result = f->execute(";
inline constexpr T kWrapperEnd = ");\r\n    delete f;\r\n    return result;\r\n}\r\n\r\n";
inline constexpr F kExecuteHead = "int %ls_Function::execute(";
inline constexpr T kExecuteHeadEnd = ")\r\n{\r\n";
inline constexpr F kParameterCopy = "    lv[%d]=a%d;\r\n";
inline constexpr F kDispatchLoop =
    "    int i=0;\r\n    n:\r\n    if(!func_%ls()[i])\r\n    goto m;\r\n"
    "    if((this->*func_%ls()[i])())\r\n    goto a;\r\n    i++;\r\n    goto n;\r\n"
    "    a:\r\n    i = punk_%ls()[i];\r\n    goto n;\r\n    m:\r\n    return 0;\r\n}\r\n\r\n";

// Dispatch tables.
inline constexpr F kFuncTableHead =
    "%ls_Function::f* %ls_Function::func_%ls()\r\n{\r\n    static f c[] = { ";
inline constexpr F kFuncTableEntry = "func_%ls,";
inline constexpr F kPunkTableHead = "int* %ls_Function::punk_%ls()\r\n{\r\n    static int c[] = { ";
inline constexpr F kPunkTableEntry = "%d,";
inline constexpr T kTableEnd = "0};\r\n    return c;\r\n}\r\n\r\n";

// Statement methods.
inline constexpr F kMethodHead = "int %ls_Function::func_%ls()\r\n{\r\n";
inline constexpr T kReturn = "    return ";
inline constexpr T kMethodEnd = ";\r\n}\r\n\r\n";
inline constexpr F kCheerLine = "puts(\"%s\");\r\n";
inline constexpr T kCheerLines[] = {
    "I feel great!",       "Life is good!",  ":)",
    "Happy Happy Joy Joy", "Think Positive", "This is the best of all possible worlds",
};

// Operand texts, one for each OperandKind.
inline constexpr F kLocalVariable = "lv[%d]";
inline constexpr T kAccumulator = "_";
inline constexpr F kLiteral = "%d";
inline constexpr T kMemory = "m[_]";
inline constexpr T kRandom = "rand()";

// Body texts, by StatementKind; the C++ operators of the operator form are
// in frontend/operators.h, beside their keywords.
inline constexpr T kIntoAccumulator = "_=";
inline constexpr T kSayNumber = "printf(\"%d \",";
inline constexpr T kSayChar = "putchar(";
inline constexpr T kSayText = "printf(\"%s\",\"";
inline constexpr F kSayTextText = "%ls";
inline constexpr T kSayTextEnd = "\")";
inline constexpr F kCall = "%ls(";
inline constexpr F kStatingCall = "func_%ls()";
inline constexpr T kClose = ")";
inline constexpr T kRead = "=getchar()";

}  // namespace codegen::templates
