// The program's own texts beyond the built-in tables, one key at a time with all its languages,
// so that a message and its translations are read and changed together.

#include "localisation/AddedStringTables.h"

#include <iterator>

// Each entry gives the key, then one tag and text per language in the header's order. The array's
// bound comes from its initialiser, so adding an entry needs no other change. An entry with fewer
// than 23 texts would have its remaining tag and text pointers zero-filled to null by aggregate
// initialisation. A const array at namespace scope would have internal linkage on its own; the
// extern declaration in the included header gives it the external linkage other files need to find
// it. Every member is a pointer to a literal, so the whole array is constant-initialised.
const AddedString gAddedStrings[] = {
    // A chosen file name that is not UTF-8 cannot be passed on as it stands.
    { L"IDS_NAME_NOT_UTF8",
      {
          { L"en-us", L"This name is not valid UTF-8 text, so it cannot be used as it stands. Please rename the file or choose another name." },
          { L"de-de", L"Dieser Name ist kein gültiger UTF-8-Text und kann daher so nicht verwendet werden. Bitte benennen Sie die Datei um oder wählen Sie einen anderen Namen." },
          { L"pl-pl", L"Ta nazwa nie jest prawidłowym tekstem UTF-8, więc nie można jej użyć w tej postaci. Zmień nazwę pliku lub wybierz inną nazwę." },
          { L"hu-hu", L"Ez a név nem érvényes UTF-8 szöveg, ezért ebben a formában nem használható. Nevezze át a fájlt, vagy válasszon másik nevet." },
          { L"tr-tr", L"Bu ad geçerli bir UTF-8 metni değil, bu nedenle olduğu gibi kullanılamaz. Lütfen dosyayı yeniden adlandırın veya başka bir ad seçin." },
          { L"cs-cz", L"Tento název není platný text v kódování UTF-8, a proto jej nelze v této podobě použít. Přejmenujte prosím soubor nebo zvolte jiný název." },
          { L"el-gr", L"Αυτό το όνομα δεν είναι έγκυρο κείμενο UTF-8 και γι' αυτό δεν μπορεί να χρησιμοποιηθεί ως έχει. Μετονομάστε το αρχείο ή επιλέξτε άλλο όνομα." },
          { L"it-it", L"Questo nome non è un testo UTF-8 valido, quindi non può essere usato così com'è. Rinomina il file o scegli un altro nome." },
          { L"fr-fr", L"Ce nom n'est pas un texte UTF-8 valide et ne peut donc pas être utilisé tel quel. Veuillez renommer le fichier ou choisir un autre nom." },
          { L"ru-ru", L"Это имя не является допустимым текстом в кодировке UTF-8, поэтому его нельзя использовать в таком виде. Переименуйте файл или выберите другое имя." },
          { L"nl-nl", L"Deze naam is geen geldige UTF-8-tekst en kan daarom niet zo worden gebruikt. Wijzig de naam van het bestand of kies een andere naam." },
          { L"es-es", L"Este nombre no es un texto UTF-8 válido, por lo que no se puede usar tal como está. Cambie el nombre del archivo o elija otro nombre." },
          { L"pt-pt", L"Este nome não é um texto UTF-8 válido, pelo que não pode ser utilizado tal como está. Mude o nome do ficheiro ou escolha outro nome." },
          { L"sv-se", L"Namnet är inte giltig UTF-8-text och kan därför inte användas som det är. Byt namn på filen eller välj ett annat namn." },
          { L"da-dk", L"Navnet er ikke gyldig UTF-8-tekst og kan derfor ikke bruges, som det er. Omdøb filen, eller vælg et andet navn." },
          { L"fi-fi", L"Tämä nimi ei ole kelvollista UTF-8-tekstiä, joten sitä ei voi käyttää sellaisenaan. Nimeä tiedosto uudelleen tai valitse toinen nimi." },
          { L"nb-no", L"Navnet er ikke gyldig UTF-8-tekst og kan derfor ikke brukes slik det er. Gi filen et nytt navn, eller velg et annet navn." },
          { L"ja-jp", L"この名前は有効な UTF-8 テキストではないため、このままでは使用できません。ファイル名を変更するか、別の名前を選択してください。" },
          { L"ko-kr", L"이 이름은 올바른 UTF-8 텍스트가 아니므로 그대로 사용할 수 없습니다. 파일 이름을 바꾸거나 다른 이름을 선택하세요." },
          { L"th-th", L"ชื่อนี้ไม่ใช่ข้อความ UTF-8 ที่ถูกต้อง จึงไม่สามารถใช้ตามที่เป็นอยู่ได้ โปรดเปลี่ยนชื่อไฟล์หรือเลือกชื่ออื่น" },
          { L"zh-cn", L"此名称不是有效的 UTF-8 文本，因此无法直接使用。请重命名该文件或选择其他名称。" },
          { L"zh-tw", L"此名稱不是有效的 UTF-8 文字，因此無法直接使用。請重新命名該檔案或選擇其他名稱。" },
          { L"pt-br", L"Este nome não é um texto UTF-8 válido, por isso não pode ser usado como está. Renomeie o arquivo ou escolha outro nome." },
      } },
};

// Other files see gAddedStrings only through an extern declaration of unknown bound, so they
// cannot take its size themselves, and this constant carries it. std::size is evaluated here,
// where the bound is known, and as a constant expression it makes the count constant-initialised
// too, ready before any dynamic initialisation runs. Like the array, it gets external linkage from
// the header's extern declaration. With the single entry above, it is 1.
const size_t gNumAddedStrings = std::size (gAddedStrings);
