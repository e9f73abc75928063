#pragma once
// Every text that goes into A.CPP, and the generator's messages. "%ls" takes
// a name, label or text of the model, "%d" a number; texts appended without
// formatting reach A.CPP as they stand.

#include <string_view>

namespace codegen::templates {

using T = std::string_view;

inline constexpr T kOutputName = "A.CPP";
// The program that the compile step builds from it.
inline constexpr T kProgramName = "a";

inline constexpr T kOpenError = "ERROR %d, unable to open output file for writing\n";
inline constexpr T kWriteError = "ERROR %d, unable to write output file\n";

// The file's frame, written without the ChunkBuffer.
inline constexpr T kHeader =
    "#include <windows.h>\r\n#include <stdio.h>\r\n#include <stdlib.h>\r\n\r\nint m[2817];\r\n\r\n";
inline constexpr T kMain = "\r\nint main(int argc,char*argv[])\r\n{\r\n   return MAIN();\r\n}\r\n";

// Parameter and argument lists.
inline constexpr T kListSeparator = ",";
inline constexpr T kParameter = "int a%d";
inline constexpr T kArgument = "a%d";

// Class declaration and prototype.
inline constexpr T kClassHead =
    "class %ls_Function\r\n    {\r\n    public:\r\n        typedef int (%ls_Function::*f)();\r\n"
    "        int lv[%d],_;\r\n        int execute(";
inline constexpr T kClassHeadEnd = ");\r\n";
inline constexpr T kTableMembers = "        f* func_%ls();\r\n        int* punk_%ls();\r\n";
inline constexpr T kMethodMember = "        int func_%ls();\r\n";
inline constexpr T kClassEnd = "   };\r\n\r\n";
inline constexpr T kPrototype = "int %ls(";
inline constexpr T kPrototypeEnd = ");\r\n\r\n";

// Wrapper function and execute.
inline constexpr T kWrapperHead = "\r\nint %ls(";
inline constexpr T kWrapperBody =
    ")\r\n{\r\n    %ls_Function* f = new %ls_Function;\r\n    int result = f->execute(";
inline constexpr T kWrapperEnd = ");\r\n    delete f;\r\n    return result;\r\n}\r\n\r\n";
inline constexpr T kExecuteHead = "int %ls_Function::execute(";
inline constexpr T kExecuteHeadEnd = ")\r\n{\r\n";
inline constexpr T kParameterCopy = "    lv[%d]=a%d;\r\n";
inline constexpr T kDispatchLoop =
    "    int i=0;\r\n    n:\r\n    if(!func_%ls()[i])\r\n    goto m;\r\n"
    "    if((this->*func_%ls()[i])())\r\n    goto a;\r\n    i++;\r\n    goto n;\r\n"
    "    a:\r\n    i = punk_%ls()[i];\r\n    goto n;\r\n    m:\r\n    return 0;\r\n}\r\n\r\n";

// Dispatch tables.
inline constexpr T kFuncTableHead =
    "%ls_Function::f* %ls_Function::func_%ls()\r\n{\r\n    static f c[] = { ";
inline constexpr T kFuncTableEntry = "func_%ls,";
inline constexpr T kPunkTableHead = "int* %ls_Function::punk_%ls()\r\n{\r\n    static int c[] = { ";
inline constexpr T kPunkTableEntry = "%d,";
inline constexpr T kTableEnd = "0};\r\n    return c;\r\n}\r\n\r\n";

// Statement methods.
inline constexpr T kMethodHead = "int %ls_Function::func_%ls()\r\n{\r\n";
inline constexpr T kReturn = "    return ";
inline constexpr T kMethodEnd = ";\r\n}\r\n\r\n";
inline constexpr T kCheerLine = "puts(\"%s\");\r\n";
inline constexpr T kCheerLines[] = {
    "I feel great!",       "Life is good!",  ":)",
    "Happy Happy Joy Joy", "Think Positive", "This is the best of all possible worlds",
};

// Operand texts, by OperandKind code.
inline constexpr T kLocalVariable = "lv[%d]";
inline constexpr T kAccumulator = "_";
inline constexpr T kLiteral = "%d";
inline constexpr T kMemory = "m[_]";
inline constexpr T kRandom = "rand()";

// Body texts, by StatementKind; the C++ operators of the operator form are
// in frontend/operators.h, beside their keywords.
inline constexpr T kIntoAccumulator = "_=";
inline constexpr T kSayNumber = "printf(\"%d \",";
inline constexpr T kSayChar = "putchar(";
inline constexpr T kSayText = "printf(\"%s\",\"";
inline constexpr T kSayTextText = "%ls";
inline constexpr T kSayTextEnd = "\")";
inline constexpr T kCall = "%ls(";
inline constexpr T kStatingCall = "func_%ls()";
inline constexpr T kClose = ")";
inline constexpr T kRead = "=getchar()";

}  // namespace codegen::templates
