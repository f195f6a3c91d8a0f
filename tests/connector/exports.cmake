# cmake -DNM=... -DLIBRARY=... -P exports.cmake
# Fails unless the library's defined dynamic symbols are exactly its API.
set(api
  KORNAVEL_LUNDSTAM_ZRB2_INTERNAL_KVORQelm
  KVORCreateQelmAssemblyImporter
  KVORCreateQelmBRepExporter
  KVORCreateQelmBRepImporter
  KVORCreateQelmDocFeatureExporter
  KVORCreateQelmDocFeatureImporter
  KVORQelmProductDataCallback_fct
  _Z34KVORQelmProductDataCallbackWrapperP11ENTITY_LISTRK10KVORStringS3_S3_b)

execute_process(COMMAND ${NM} -D --defined-only --format=just-symbols ${LIBRARY}
  OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list the symbols of ${LIBRARY}")
endif()
string(REGEX REPLACE "\n$" "" listed "${listed}")
string(REPLACE "\n" ";" exported "${listed}")
list(SORT exported)
if(NOT exported STREQUAL api)
  list(REMOVE_ITEM exported ${api})
  message(FATAL_ERROR "${LIBRARY} exports ${exported} beyond its API, or lacks part of it")
endif()
message(STATUS "exports exactly its API")
