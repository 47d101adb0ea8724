.pragma library

// Texts the device pages show as written, in Russian in every language, where the same
// text has an English line elsewhere in the catalogue: the calibration pages' captions and
// labels, the modules' button captions and the output names read from the device.
var pages = {
    "pirra_config": ["<<< Назад", "Далее >>>", "Выход 1", "Выход 2",
                     "Измерьте значение напряжение на выходах, введите в соответствующие поля и нажмите кнопку \"Далее >>>\""],
    "testcal_config": ["Выход 1", "Выход 2", "Выход 3",
                       "Измерьте значение напряжение на выходах, введите в соответствующие поля и нажмите кнопку \"Далее >>>\""],
    "lumo5_end": ["<<< Повтор калибровки"],
    "lumo5_close_question": ["<<< Повтор калибровки"],
    "lumo5_end_refused": ["<<< Повтор калибровки"],
    "gavro_config": ["<<< Назад", "Калибровка >>>", "Значение напряжения:"],
    "gavro_typed": ["<<< Назад", "Калибровка >>>", "Значение напряжения:"],
    "gavro_held": ["<<< Назад", "Калибровка >>>", "Значение напряжения:"],
    "gavro_end": ["<<< Повтор калибровки", "Новый поиск >>>"],
    "selmo_config": ["Сохранить в файл", "Прочитать из файла"],
    "selmo_detail": ["Сохранить в файл", "Прочитать из файла"],
    "selmo_detail_wide": ["Сохранить в файл", "Прочитать из файла"],
    "selmo_test": ["Сохранить в устройство"],
    "selmo_testout": ["Выход 1", "Выход 2"],
    "selvo_config": ["Сохранить в файл", "Прочитать из файла"],
    "selvo_groupmode": ["Сохранить в файл", "Прочитать из файла"],
    "selvo_detail": ["Сохранить в файл", "Прочитать из файла"],
    "selvo_detail_wide": ["Сохранить в файл", "Прочитать из файла"],
    "selvo_detail_refused": ["Сохранить в файл", "Прочитать из файла"],
    "selvo_detail_ntc": ["Сохранить в файл", "Прочитать из файла"],
    "selvo_test": ["Сохранить в устройство"],
    "selka_config": ["Выход 1", "Выход 2", "Выход 3", "Сохранить в файл", "Прочитать из файла"],
    "selka_test": ["Выход 1", "Выход 2", "Выход 3"]
}

// The list for a picture named <page>_<language>, with or without the prefix "linkdown_".
function forPicture(name) {
    var page = name.replace(/^linkdown_/, "").replace(/_(ru|en)$/, "")
    return pages[page] !== undefined ? pages[page] : []
}
