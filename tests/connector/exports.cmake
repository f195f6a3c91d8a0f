# cmake -DNM=... -DLIBRARY=... -P exports.cmake
# Fails unless the library shows its API and nothing else: the factories, the marker, the
# product-data hook, the message module, the attribute classes and the few classes and members that
# other libraries use, and nothing of the standard library.
set(required
  KORNAVEL_LUNDSTAM_ZRB2_INTERNAL_KVORQelm KVORCreateQelmAssemblyImporter KVORCreateQelmBRepExporter
  KVORCreateQelmBRepImporter KVORCreateQelmDocFeatureExporter KVORCreateQelmDocFeatureImporter
  KVORQelmProductDataCallback_fct kvorqelm_errorcode_errmod)
set(owners
  "KVORCreateQelm[A-Za-z]+" KORNAVEL_LUNDSTAM_ZRB2_INTERNAL_KVORQelm
  "KVORQelmProductDataCallback(_fct|Wrapper)" kvorqelm_errorcode_errmod
  "(is_)?ATTRIB_[A-Z_]+" "(is_)?AttDR_(Vyren|Mark)(_TYPE)?"
  KVORQelmGeometryImporter KVORQelmBRepAttribTransfer KVORQeWCS KVORQeRepairUtils
  Qe_FuncName Qe_FaceTag Qe_BodyTag Qe_DocumentTag Qe_PostProcessUtil)
list(JOIN owners "|" owner)

execute_process(COMMAND ${NM} -DC --defined-only --format=just-symbols ${LIBRARY}
  OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list the symbols of ${LIBRARY}")
endif()
string(REGEX REPLACE "\n$" "" listed "${listed}")
string(REPLACE ";" "," listed "${listed}")
string(REPLACE "\n" ";" exported "${listed}")

set(beyond)
foreach(symbol IN LISTS exported)
  # What a sanitizer adds to the build is not the library's.
  if(symbol MATCHES "^__(odr_)?(asan|tsan|ubsan)")
    continue()
  endif()
  # A template's name comes after its return type.
  if(NOT symbol MATCHES "^((vtable|typeinfo|typeinfo name|VTT) for |[A-Za-z_]+ )?(${owner})(::|\\(|$)")
    list(APPEND beyond "${symbol}")
  endif()
endforeach()
set(missing ${required})
list(REMOVE_ITEM missing ${exported})
if(beyond OR missing)
  list(LENGTH beyond count)
  list(SUBLIST beyond 0 10 shown)
  message(FATAL_ERROR "${LIBRARY} exports ${count} symbols beyond its API, such as ${shown}; "
    "lacks: ${missing}")
endif()
message(STATUS "exports its API and nothing else")
