# Checks that a module loaded into the program finds every symbol it needs: those its own
# libraries do not give must be exported by the program. The linker decides, as the loader
# will: a throwaway program is linked against the module and a stub library that defines
# exactly the program's exported symbols, refusing undefined symbols in either.
# Usage: cmake -DPROGRAM=<executable> -DMODULE=<module> -DWORK=<folder> -DNM=<nm> -DCC=<cc>
#              -DSTAMP=<file written on success> -P check-module-links.cmake

foreach(var PROGRAM MODULE WORK NM CC STAMP)
    if(NOT ${var})
        message(FATAL_ERROR "check-module-links: ${var} is not set")
    endif()
endforeach()
file(REMOVE ${STAMP})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${NM} -D --defined-only ${PROGRAM}
    OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "check-module-links: ${NM} cannot read the symbols of ${PROGRAM}")
endif()

# "<value> <kind> <name>" a line; data kinds become objects, the rest functions.
string(REPLACE "\n" ";" lines "${listing}")
set(stub "")
set(count 0)
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) ([^ @]+)$")
        set(name ${CMAKE_MATCH_2})
        if(CMAKE_MATCH_1 MATCHES "[BbDdRrVu]")
            set(kind object)
        else()
            set(kind function)
        endif()
        string(APPEND stub ".globl ${name}\n.type ${name},@${kind}\n${name}:\n")
        math(EXPR count "${count} + 1")
    endif()
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "check-module-links: ${PROGRAM} exports no symbols")
endif()
file(WRITE ${WORK}/exports.s "${stub}")
file(WRITE ${WORK}/probe.c "int main(void) { return 0; }\n")

execute_process(COMMAND ${CC} -shared -nostdlib -o ${WORK}/libprogramexports.so
        ${WORK}/exports.s
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "check-module-links: the stub of ${PROGRAM}'s exports does not build")
endif()
get_filename_component(module_name ${MODULE} NAME)
get_filename_component(program_name ${PROGRAM} NAME)
execute_process(COMMAND ${CC} -o ${WORK}/probe ${WORK}/probe.c
        -Wl,--no-as-needed ${MODULE} ${WORK}/libprogramexports.so
        -Wl,--no-allow-shlib-undefined
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${module_name} needs symbols that neither its libraries nor "
                        "${program_name} provide (above); the program could not load it.")
endif()
file(TOUCH ${STAMP})
