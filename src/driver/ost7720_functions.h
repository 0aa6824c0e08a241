// The names of the 80 driver functions, in the order of ost7720.h, as an X-macro list:
// OST7720_FUNCTION_NAMES(X) expands to X(ost7720_find) X(ost7720_initA) ... Plain C.
#pragma once

// clang-format off
#define OST7720_FUNCTION_NAMES(X) \
    X(ost7720_find) X(ost7720_initA) X(ost7720_initB3) X(ost7720_initC) X(ost7720_init) X(ost7720_close) \
    X(ost7720_getNumChans) X(ost7720_getHWConfig) X(ost7720_revision_query) X(ost7720_error_message) \
    X(ost7720_errorDetails) X(ost7720_deleteAllChanGroups) X(ost7720_createChannelGroup) \
    X(ost7720_setBlocksize) X(ost7720_getBlocksize) X(ost7720_setSpan) X(ost7720_getSpan) \
    X(ost7720_setDataMode) X(ost7720_setCalcData) X(ost7720_setEnable) X(ost7720_getEnable) \
    X(ost7720_setAvgMode) X(ost7720_setAvgNumber) X(ost7720_setAvgUpdate) X(ost7720_setWindow) \
    X(ost7720_setArmMode) X(ost7720_setAutoTrigger) X(ost7720_initMeasure) X(ost7720_armMeasure) \
    X(ost7720_armMeasureMasterSetup) X(ost7720_armMeasureSlaveFinish) X(ost7720_armMeasureMasterFinish) \
    X(ost7720_triggerMeasure) X(ost7720_blockAvailable) X(ost7720_readFloat64Data) X(ost7720_resetMeasure) \
    X(ost7720_setActive) X(ost7720_getActive) X(ost7720_setRange) X(ost7720_getRange) \
    X(ost7720_setTriggerChannel) X(ost7720_getTriggerChannel) X(ost7720_preset) \
    X(ost7720_setCoupling) X(ost7720_getCoupling) X(ost7720_setAntiAliasDigital) X(ost7720_getAntiAliasDigital) \
    X(ost7720_setInputMode) X(ost7720_getInputMode) X(ost7720_setTriggerSlope) X(ost7720_getTriggerSlope) \
    X(ost7720_setTriggerMode) X(ost7720_getTriggerMode) X(ost7720_setTriggerLevel) X(ost7720_getTriggerLevel) \
    X(ost7720_setSourceMode) X(ost7720_getSourceMode) X(ost7720_setSourceOutput) X(ost7720_getSourceOutput) \
    X(ost7720_setSourceSum) X(ost7720_getSourceSum) X(ost7720_setSourceCola) X(ost7720_getSourceCola) \
    X(ost7720_setRampRate) X(ost7720_getRampRate) X(ost7720_setSineFreq) X(ost7720_getSineFreq) \
    X(ost7720_setSinePhase) X(ost7720_getSinePhase) X(ost7720_setSourceSeed) X(ost7720_getSourceSeed) \
    X(ost7720_setDutyCycle) X(ost7720_getDutyCycle) \
    X(ost7720_setAmpScale) X(ost7720_setSourceBlocksize) X(ost7720_setSrcBufferSize) X(ost7720_setSrcBufferMode) \
    X(ost7720_setSrcBufferInit) X(ost7720_checkSrcArbRdy) X(ost7720_writeSrcBufferData)
// clang-format on
