# Fails on any use of Qt's UTF-8 string views in the sources: Qt 6.4.2 compares them with UTF-16
# wrongly, so UTF-8 is read with QString::fromUtf8 or compared through SameText. The build already
# refuses QString == const char* and QString == QByteArray.
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${ROOT} ${ROOT}/*.cpp ${ROOT}/*.h)
set(found "")
foreach(source IN LISTS sources)
  if(source MATCHES "^build|/build|^\\.")
    continue()
  endif()
  file(STRINGS ${ROOT}/${source} lines REGEX "QUtf8StringView|QAnyStringView|QBasicUtf8StringView")
  foreach(line IN LISTS lines)
    string(APPEND found "\n  ${source}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "UTF-8 compared with UTF-16 through a string view:${found}")
endif()
