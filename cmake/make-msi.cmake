# cmake -DWXS=file -DSTAGE=dir -DOUT=file.msi -DDATE=epoch -DFILES_LIST=file
#       -DAUTHORS=... -DNAMESPACE=uuid -DEXE_VERSION=a.b.c.d [-DEARLIER=ON]
#       -DWIXL=... -DMSIBUILD=... -DFAKETIME=... -P make-msi.cmake
# Makes the Windows installer from the WiX source WXS and the files that
# FILES_LIST sets in FILES (pairs of a name in the installer and the file it
# is), the same bytes from any build:
# the files staged with the source date as their time, wixl run with its
# clock standing at the source date in UTC (it takes the clock for the
# summary's times, and the files' times for the cabinet), and the package code, which wixl makes at
# random, a UUID made from the installer's content (in NAMESPACE).  wixl has no
# Environment element: msibuild adds the PATH entry and the actions that set
# and remove it.  Its sum goes beside it, as CPack writes them.
cmake_minimum_required(VERSION 3.25)
set(ENV{LC_ALL} C)
set(ENV{TZ} UTC0)
include("${FILES_LIST}")
file(REMOVE_RECURSE "${STAGE}")
set(names "")
while(FILES)
  list(POP_FRONT FILES name source)
  get_filename_component(dir "${STAGE}/${name}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${source}" "${STAGE}/${name}")
  list(APPEND names "${name}")
  # An earlier version for the tests, whose every file differs from this
  # one's: the exe runs with bytes after its end.
  if(EARLIER)
    file(APPEND "${STAGE}/${name}" "\nearlier\n")
  endif()
endwhile()
file(COPY_FILE "${WXS}" "${STAGE}/installer.wxs")
execute_process(COMMAND touch -h -d @${DATE} ${names} installer.wxs
  WORKING_DIRECTORY "${STAGE}" COMMAND_ERROR_IS_FATAL ANY)

set(msi "${STAGE}/installer.msi")
# Each tool runs on a clock that stands at the source date: one that ran on
# from it would give what they write later a later time, after a second on
# a busy machine.
set(ENV{SOURCE_DATE_EPOCH} "${DATE}")
string(TIMESTAMP frozen "%Y-%m-%d %H:%M:%S" UTC)
# Each tool runs at the source date.  The arguments are written out in each
# call: a list would split the PATH entry and the template at their ';'.
execute_process(COMMAND ${FAKETIME} -f "${frozen}" ${WIXL} -a x64 -o "${msi}" installer.wxs
  WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wixl failed: ${error}")
endif()

# The PATH entry: the folder first, so that removing it leaves no separator
# behind (Wine's msiexec leaves one of an entry added at the end); it holds
# only transakcje.exe, which shadows nothing.  Flags: = set on install,
# - removed on removal, * in the machine's environment.
execute_process(COMMAND ${FAKETIME} -f "${frozen}" ${MSIBUILD} "${msi}"
  -q [[CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)]]
  -q [[INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('PATH', '=-*PATH', '[INSTALLDIR];[~]', 'Program')]]
  -q [[INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)]]
  -q [[INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)]]
  RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "msibuild failed to add the PATH entry: ${error}")
endif()

# What wixl does not write: the exe's version, so that it is replaced by the
# rules for programs, not for data files; the folder as the installed
# programs list shows it, once costing has settled it; the folder given on
# the command line taken to the server side of a per-machine install.
execute_process(COMMAND ${FAKETIME} -f "${frozen}" ${MSIBUILD} "${msi}"
  -q "UPDATE `File` SET `Version` = '${EXE_VERSION}' WHERE `File` = 'transakcje.exe'"
  -q [[INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('SetARPINSTALLLOCATION', 51, 'ARPINSTALLLOCATION', '[INSTALLDIR]')]]
  -q [[INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('SetARPINSTALLLOCATION', 1001)]]
  -q [[UPDATE `Property` SET `Value` = 'INSTALLDIR;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE `Property` = 'SecureCustomProperties']]
  RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "msibuild failed to set the exe's version and the install location: ${error}")
endif()

# The package code from what the installer holds, with wixl's random one
# left out: the same content, the same code; other content, another.
foreach(code IN ITEMS 00000000-0000-0000-0000-000000000000 derived)
  if(code STREQUAL "derived")
    file(SHA256 "${msi}" content)
    string(UUID code NAMESPACE ${NAMESPACE} NAME "${content}" TYPE SHA1 UPPER)
  endif()
  execute_process(COMMAND ${FAKETIME} -f "${frozen}" ${MSIBUILD} "${msi}"
      -s transakcje "${AUTHORS}" "x64;1033" "{${code}}"
    RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "msibuild failed to set the summary: ${error}")
  endif()
endforeach()

file(RENAME "${msi}" "${OUT}")
file(SHA256 "${OUT}" sum)
get_filename_component(name "${OUT}" NAME)
file(WRITE "${OUT}.sha256" "${sum}  ${name}\n")
